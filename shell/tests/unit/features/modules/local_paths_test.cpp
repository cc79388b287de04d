/*
 * Checks that file addresses become decoded local paths in their original order, while other
 * schemes, other hosts and broken escapes are dropped.
 */
#include "modules/event/local_paths.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(LocalPaths, OnlyThisMachinesFilesAreKeptDecoded) {
    // The machine's own name counts as local too, so it is looked up at run time.
    const std::string here = std::string("file://") + g_get_host_name() + "/srv/here.txt";
    const std::vector<std::string> uris = {
        "file:///tmp/a%20b%23c%25d.txt",
        "https://example.com/x.txt",
        "file://otherhost/etc/passwd",
        "file://localhost/home/u/notes",
        here,
        "file:///bad%zzescape",
        "not a uri",
    };
    EXPECT_EQ(local_paths(uris),
              (std::vector<std::string>{"/tmp/a b#c%d.txt", "/home/u/notes", "/srv/here.txt"}));
    EXPECT_TRUE(local_paths({}).empty());
}

} // namespace
} // namespace shell
