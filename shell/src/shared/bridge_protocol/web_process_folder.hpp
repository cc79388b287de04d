#pragma once
// Where the engine finds the shell's part for its web processes (src/web_process/): beside
// the program, in <program's folder>/../lib/<program's name>/web-process, in a build folder
// and installed alike. Whoever may change that folder, a file in it or a folder above it
// decides what runs in every page's process, so it is taken only when nobody but the user
// and root can.

#include "shell/result.hpp"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace shell {

// The folder of the running program's web-process part, or why it cannot be used.
Result<std::string> web_process_folder();

// Why the folder at `path` (absolute, with no symbolic link in it) may not be trusted with
// code, or nothing when it may: the folder itself, every entry in it and every folder above.
std::optional<std::string> untrusted_code_folder(const std::string& path, uid_t user);

// The rules on one status each, as untrusted_code_folder applies them.
// The folder itself: the user's or root's, and nobody else may write in it.
std::optional<std::string> untrusted_folder(const struct stat& status, uid_t user);
// An entry in it (status not following links): a regular file of the user or root that
// nobody else may write; the engine loads what it finds there, so subfolders and symbolic
// links, whose targets nobody checked, are refused too.
std::optional<std::string> untrusted_entry(const struct stat& status, uid_t user);
// A folder above it: the user's or root's, and nobody else may write in it unless it is
// sticky, where only an entry's owner may rename or remove it.
std::optional<std::string> untrusted_parent(const struct stat& status, uid_t user);

} // namespace shell
