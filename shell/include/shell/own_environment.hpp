#pragma once
// The shell sets a few variables in its own environment for the engine's sake (how it draws).
// They are meant for this process and the engine's helpers, not for the user's programs that
// an application starts, such as the desktop's browser.

#include <string>
#include <vector>

namespace shell {

// `environment` ("NAME=value" items) with every variable the shell set for itself back as it
// was before the shell set it: removed when it was unset, its earlier value otherwise.
std::vector<std::string> without_own_variables(std::vector<std::string> environment);

} // namespace shell
