#pragma once

#include "shell/file_descriptor.hpp"
#include "write_rights.hpp"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace envfile::detail {

using shell::FileDescriptor;

// What looking at a `.env` entry of a folder came to.
struct Look {
    enum class Verdict {
        absent,      // no such entry
        link,        // a symbolic link, not followed yet
        not_regular, // look_at(): `why` says what it is ("a folder"); follow_link(): why skipped
        taken,       // `file` is open for reading
        refused,     // `why` says why
        failed,      // `why` is the error
    };
    Verdict verdict = Verdict::failed;
    std::string why;
    FileDescriptor file;
};

// The entry `name` of the folder `folder` (which passed the folder rules), not following a
// link, judged by the file rules on the descriptor it is read from.
Look look_at(int folder, const struct stat& folder_info, const char* name);

// The `.env` link in `folder` (shown as `folder_path`), followed only where nothing on the
// way could be changed by another user: every folder it passes through is judged by the
// folder rules, the file it reaches by the file rules, and a second link is not followed.
// Never yields `link` or `absent`: a link to nothing is `not_regular`, as a link to a folder.
Look follow_link(int folder, const struct stat& folder_info,
                 const std::filesystem::path& folder_path);

} // namespace envfile::detail
