/*
 * Appends the identifier to GLib's per-user base directories, building the paths without creating
 * any folder.
 */
#include "user_folders.hpp"

#include <glib.h>

namespace shell {

namespace {
std::string below(const char* base, std::string_view identifier) {
    return std::string(base) + "/" + std::string(identifier);
}
} // namespace

UserFolders user_folders(std::string_view identifier) {
    UserFolders folders;
    folders.config = below(g_get_user_config_dir(), identifier);
    folders.data = below(g_get_user_data_dir(), identifier);
    folders.local_data = folders.data; // one and the same on this platform
    folders.cache = below(g_get_user_cache_dir(), identifier);
    // With XDG defaults, "org.example.app" logs to ~/.local/share/org.example.app/logs, inside the
    // data folder rather than the state folder.
    folders.log = folders.local_data + "/logs";
    folders.state = below(g_get_user_state_dir(), identifier);
    return folders;
}

} // namespace shell
