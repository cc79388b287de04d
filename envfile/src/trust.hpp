#pragma once

#include "write_rights.hpp"

#include <sys/stat.h>

namespace envfile::detail {

// Entries reach the environment of every process we start (LD_PRELOAD among them), so only
// what the user or root could have written or put there is taken. Each rule judges what a
// descriptor opens, never a name someone could point elsewhere in between.

// Why the file `fd` opens is not taken. `in_folder_others_may_add_to`: its folder lets others
// add names (a sticky folder), where a second name is how they would plant one of ours.
Result<Reason> untrusted_file_because(int fd, const struct stat& info,
                                      bool in_folder_others_may_add_to);

// Why a `.env` in the folder `fd` opens, or in those above it, is not looked for.
Result<Reason> untrusted_folder_because(int fd, const struct stat& info);

// Whether others may add names to a folder that passed untrusted_folder_because().
Result<bool> others_may_add_names(int fd, const struct stat& info);

} // namespace envfile::detail
