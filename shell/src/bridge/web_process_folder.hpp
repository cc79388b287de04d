#pragma once
// Where the engine finds the shell's part for its web processes (src/web_process/): beside
// the program, in <program's folder>/../lib/<program's name>/web-process, in a build folder
// and installed alike. Whoever may write in that folder decides what runs in every page's
// process, so it is taken only when it belongs to the user or root and nobody else may
// write in it.

#include "shell/result.hpp"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace shell {

// The folder of the running program's web-process part, or why it cannot be used.
Result<std::string> web_process_folder();

// Why a folder with this status may not be trusted with code, or nothing when it may.
std::optional<std::string> untrusted_folder(const struct stat& status, uid_t user);

} // namespace shell
