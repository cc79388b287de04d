/*
 * Turns the folder names pages use into paths, by plain comparison against two structs the caller
 * has already filled. Nothing here looks at the disk, so a path in the result may not exist. Names
 * for the desktop's optional folders go through defined(), which turns an unset one into an error,
 * and a name that matches nothing gets an error listing the known ones.
 */
#include "folders/directories.hpp"

#include <array>

namespace shell {

namespace {

// Kept by hand in step with the comparisons in named_directory: a name missing here still resolves
// but goes unlisted. The count must grow with the list, since one too small does not compile and
// one too large leaves empty names at the end.
constexpr std::array<std::string_view, 22> names = {
    "home",    "config",       "data",     "localData", "cache",      "temp",
    "runtime", "desktop",      "document", "download",  "audio",      "picture",
    "public",  "template",     "video",    "font",      "executable", "appConfig",
    "appData", "appLocalData", "appCache", "appLog",
};

// With runtime unset, the error reads "the desktop defines no runtime directory".
Result<std::string> defined(std::string_view name, const std::optional<std::string>& folder) {
    if (!folder) {
        return Error{"the desktop defines no " + std::string(name) + " directory"};
    }
    return *folder;
}

} // namespace

// The span views a constant array, so it stays valid for the whole run.
std::span<const std::string_view> directory_names() {
    return names;
}

Result<std::string> named_directory(std::string_view name, const DesktopFolders& desktop,
                                    const UserFolders& application) {
    // clang-format off
    if (name == "home") return desktop.home;
    if (name == "config") return desktop.config;
    if (name == "data" || name == "localData") return desktop.data;
    if (name == "cache") return desktop.cache;
    if (name == "temp") return desktop.temp;
    if (name == "runtime") return defined(name, desktop.runtime);
    if (name == "desktop") return defined(name, desktop.desktop);
    if (name == "document") return defined(name, desktop.document);
    if (name == "download") return defined(name, desktop.download);
    if (name == "audio") return defined(name, desktop.audio);
    if (name == "picture") return defined(name, desktop.picture);
    if (name == "public") return defined(name, desktop.public_share);
    if (name == "template") return defined(name, desktop.template_folder);
    if (name == "video") return defined(name, desktop.video);
    // Where the base-directory conventions put a user's own fonts and programs.
    if (name == "font") return desktop.data + "/fonts";
    if (name == "executable") return desktop.home + "/.local/bin";
    if (name == "appConfig") return application.config;
    if (name == "appData") return application.data;
    if (name == "appLocalData") return application.local_data;
    if (name == "appCache") return application.cache;
    if (name == "appLog") return application.log;
    // clang-format on
    std::string known;
    for (std::string_view each : names) {
        // The separator is left out only while the text is still empty, giving "home, config,
        // ...".
        known += (known.empty() ? "" : ", ") + std::string(each);
    }
    return Error{"unknown directory \"" + std::string(name) + "\"; known directories: " + known};
}

} // namespace shell
