#pragma once
// The window-state file is outside input: anyone who could write it or its folder could
// plant a size, and a pipe or a huge file in its place must not hold up or exhaust the
// start. It is read only from a folder that is the user's and closed to others (narrowed
// where it exists wider), only as a regular file of the user's that only they may write,
// and only up to a size no real state file reaches; anything else counts as no file.

#include "shell/result.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace shell {

// Far above what the state of a few windows takes.
constexpr std::size_t most_state_file_bytes = 64 * 1024;

// The folder made if missing, its access narrowed to the user; refused when another user
// owns it or it cannot be opened as a folder.
Result<void> private_state_folder(const std::string& folder);

// The file's text, or nothing when there is none that may be taken.
std::optional<std::string> read_state_file(const std::string& path);

} // namespace shell
