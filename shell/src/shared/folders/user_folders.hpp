#pragma once
// The per-user folders of an application, named by its identifier.

#include "shell/result.hpp"

#include <string>
#include <string_view>

namespace shell {

struct UserFolders {
    std::string config;
    std::string data;
    std::string local_data;
    std::string cache;
    std::string log;
    std::string state; // what the program keeps of its own state, such as window sizes
};

UserFolders user_folders(std::string_view identifier);

// Makes `folder` (and its missing parents) readable by the user alone, as browsers keep
// their profiles: what the engine writes inside (cookies, site storage, caches) follows the
// umask, so the folder is what keeps other users out. One that exists wider is narrowed.
Result<void> keep_private(const std::string& folder);

} // namespace shell
