#pragma once

#include <string_view>

namespace assistant {

inline constexpr int fatal_exit_status = 101;

// Start-up failures end the process: one message on standard error, status 101.
[[noreturn]] void fatal(std::string_view message);

} // namespace assistant
