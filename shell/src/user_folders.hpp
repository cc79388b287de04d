#pragma once
// The per-user folders of an application, named by its identifier.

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

} // namespace shell
