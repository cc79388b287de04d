#include "folders/directories.hpp"

#include <glib.h>

namespace shell {

namespace {

std::optional<std::string> special(GUserDirectory which, const std::string& home) {
    const char* folder = g_get_user_special_dir(which);
    // Pointing a folder at the home folder itself is how a user turns it off.
    if (folder == nullptr || *folder == '\0' || home == folder || home + "/" == folder) {
        return std::nullopt;
    }
    return std::string(folder);
}

} // namespace

DesktopFolders current_desktop_folders() {
    DesktopFolders folders;
    folders.home = g_get_home_dir();
    folders.config = g_get_user_config_dir();
    folders.data = g_get_user_data_dir();
    folders.cache = g_get_user_cache_dir();
    folders.temp = g_get_tmp_dir();
    // GLib falls back to the cache folder when the session has no runtime folder; a page
    // asking for it must learn that there is none instead.
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && g_path_is_absolute(runtime)) {
        folders.runtime = runtime;
    }
    folders.desktop = special(G_USER_DIRECTORY_DESKTOP, folders.home);
    folders.document = special(G_USER_DIRECTORY_DOCUMENTS, folders.home);
    folders.download = special(G_USER_DIRECTORY_DOWNLOAD, folders.home);
    folders.audio = special(G_USER_DIRECTORY_MUSIC, folders.home);
    folders.picture = special(G_USER_DIRECTORY_PICTURES, folders.home);
    folders.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE, folders.home);
    folders.template_folder = special(G_USER_DIRECTORY_TEMPLATES, folders.home);
    folders.video = special(G_USER_DIRECTORY_VIDEOS, folders.home);
    return folders;
}

} // namespace shell
