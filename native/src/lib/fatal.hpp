#pragma once

#include <string_view>

namespace assistant {

// Start-up failures end the process: one message on standard error, the shell's fatal exit
// status (101).
[[noreturn]] void fatal(std::string_view message);

} // namespace assistant
