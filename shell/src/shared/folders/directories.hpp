#pragma once
// The folders pages can ask for by name ("download", "appConfig", ...).

#include "folders/user_folders.hpp"
#include "shell/result.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// The desktop's folders for the current user; unset where the desktop defines none.
struct DesktopFolders {
    std::string home;
    std::string config;
    std::string data;
    std::string cache;
    std::string temp;
    std::optional<std::string> runtime;
    std::optional<std::string> desktop;
    std::optional<std::string> document;
    std::optional<std::string> download;
    std::optional<std::string> audio;
    std::optional<std::string> picture;
    std::optional<std::string> public_share;
    std::optional<std::string> template_folder;
    std::optional<std::string> video;
};

// Every name named_directory knows, in the order error texts list them.
std::span<const std::string_view> directory_names();

// The folder for a name; an error for a name it does not know and for a folder the desktop
// leaves undefined.
Result<std::string> named_directory(std::string_view name, const DesktopFolders& desktop,
                                    const UserFolders& application);

// Read from GLib and the environment when called.
DesktopFolders current_desktop_folders();

} // namespace shell
