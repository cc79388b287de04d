#pragma once
// Starting the desktop's opener programs: one argument vector, never a shell, fully detached.

#include "shell/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opener {

using Argv = std::vector<std::string>;
using Environment = std::vector<std::string>; // "NAME=value" items

// The environment launched programs get. One place, so that settings meant only for this
// program can be kept from the user's browser here.
Environment launch_environment();

// The desktop launchers for an address, in the order they are tried.
std::vector<Argv> desktop_launchers(std::string_view address, bool windows_hosted);

// Starts the program as a grandchild in a session of its own with stdin, stdout and stderr on
// the null device, and returns once it has started; nothing waits for it. The program is
// looked up on the PATH of `environment`. A failure is the OS error text.
shell::Result<void> spawn_detached(const Argv& argv, const Environment& environment);

// The first candidate that starts wins; when none does, the error of the last attempt.
shell::Result<void> launch_first(const std::vector<Argv>& candidates,
                                 const Environment& environment);

// Opens an address or path with the named program, or else with the desktop's default handler.
shell::Result<void> open_with_desktop(const std::string& address,
                                      const std::optional<std::string>& with);

} // namespace opener
