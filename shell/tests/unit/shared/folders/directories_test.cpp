/*
 * Checks how directory names used by a page are turned into folders. Every test passes a name to
 * named_directory together with the desktop's folders and the app's own folders, and looks at
 * either the path or the error text. The desktop set is built anew by full_desktop for each use,
 * so a test may clear fields in its copy without touching the others.
 */
#include "folders/directories.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

DesktopFolders full_desktop() {
    DesktopFolders d;
    d.home = "/home/u";
    d.config = "/home/u/.config";
    d.data = "/home/u/.local/share";
    d.cache = "/home/u/.cache";
    d.temp = "/tmp";
    d.runtime = "/run/user/1000";
    d.desktop = "/home/u/Desktop";
    d.document = "/home/u/Documents";
    d.download = "/home/u/Downloads";
    d.audio = "/home/u/Music";
    d.picture = "/home/u/Pictures";
    d.public_share = "/home/u/Public";
    d.template_folder = "/home/u/Templates";
    d.video = "/home/u/Videos";
    return d;
}

// Filled by position: the first five paths come back as appConfig, appData, appLocalData, appCache
// and appLog. No name in the table below leads to the sixth.
const UserFolders app{"/c/app", "/d/app", "/d/app", "/k/app", "/d/app/logs", "/s/app"};

TEST(NamedDirectories, EachNameGivesItsFolder) {
    // Two rows have no field of their own in full_desktop: "font" is the data folder with "/fonts"
    // added, and "executable" is ".local/bin" under the home folder. "data" and "localData" share
    // one folder.
    const std::pair<std::string_view, std::string> expected[] = {
        {"home", "/home/u"},
        {"config", "/home/u/.config"},
        {"data", "/home/u/.local/share"},
        {"localData", "/home/u/.local/share"},
        {"cache", "/home/u/.cache"},
        {"temp", "/tmp"},
        {"runtime", "/run/user/1000"},
        {"desktop", "/home/u/Desktop"},
        {"document", "/home/u/Documents"},
        {"download", "/home/u/Downloads"},
        {"audio", "/home/u/Music"},
        {"picture", "/home/u/Pictures"},
        {"public", "/home/u/Public"},
        {"template", "/home/u/Templates"},
        {"video", "/home/u/Videos"},
        {"font", "/home/u/.local/share/fonts"},
        {"executable", "/home/u/.local/bin"},
        {"appConfig", "/c/app"},
        {"appData", "/d/app"},
        {"appLocalData", "/d/app"},
        {"appCache", "/k/app"},
        {"appLog", "/d/app/logs"},
    };
    // Ties the table to the published list, so a name added to directory_names without a row here
    // stops the test.
    ASSERT_EQ(directory_names().size(), std::size(expected));
    for (const auto& [name, folder] : expected) {
        auto found = named_directory(name, full_desktop(), app);
        ASSERT_TRUE(found) << name << ": " << found.error();
        EXPECT_EQ(found.value(), folder) << name;
    }
    // Every name the error text offers is one that resolves.
    for (std::string_view name : directory_names()) {
        EXPECT_TRUE(named_directory(name, full_desktop(), app)) << name;
    }
}

TEST(NamedDirectories, FoldersTheDesktopLeavesUndefinedAreErrors) {
    DesktopFolders bare = full_desktop();
    // A cleared optional stands for a folder the desktop does not define. The lookup must report
    // it by name, while folders that are still set, such as picture, keep resolving.
    bare.download.reset();
    bare.runtime.reset();
    auto download = named_directory("download", bare, app);
    ASSERT_FALSE(download);
    EXPECT_EQ(download.error(), "the desktop defines no download directory");
    EXPECT_FALSE(named_directory("runtime", bare, app));
    EXPECT_TRUE(named_directory("picture", bare, app));
}

TEST(NamedDirectories, UnknownNamesListTheKnownOnes) {
    // "Home" and "appconfig" differ from known names only in case, so they show that matching is
    // case-sensitive.
    for (std::string_view name : {"attic", "", "Home", "appconfig"}) {
        auto found = named_directory(name, full_desktop(), app);
        ASSERT_FALSE(found) << name;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the error begins with this text.
        EXPECT_EQ(found.error().rfind("unknown directory \"" + std::string(name) +
                                          "\"; known directories: home, config, data, ",
                                      0),
                  0u)
            << found.error();
        EXPECT_TRUE(found.error().ends_with("appCache, appLog")) << found.error();
    }
}

} // namespace
} // namespace shell
