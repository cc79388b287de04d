#pragma once
// Showing files in the desktop's file manager over the session bus. Blocks: call off the main
// thread.

#include "shell/result.hpp"

#include <string>
#include <vector>

namespace opener {

shell::Result<void> reveal_items(const std::vector<std::string>& paths);

} // namespace opener
