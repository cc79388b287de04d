/*
 * Checks the path functions on text alone: the expected results depend on no file or folder that
 * exists. Most tests are tables of an input and its result, and the base folder for resolve is
 * passed in, so the process's own working folder plays no part.
 */
#include "modules/path/path_ops.hpp"

#include <gtest/gtest.h>

namespace shell::paths {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(PathOps, NormalizeFoldsSeparatorsDotsAndParents) {
    // A parent step removes the name before it: in "a/../.." the first cancels "a" and the second
    // has nothing left to cancel, so it stays. In an absolute path such a leftover step is dropped
    // at the root. Only a component that is exactly two dots counts, so "..b" is an ordinary name.
    const Case cases[] = {
        {"", "."},
        {".", "."},
        {"/", "/"},
        {"//a///b//", "/a/b"},
        {"a/./b/.", "a/b"},
        {"a/b/../c", "a/c"},
        {"../a/./b", "../a/b"},
        {"a/../..", ".."},
        {"../../x/..", "../.."},
        {"/../a", "/a"},
        {"/a/b/../../..", "/"},
        {"a/", "a"},
        {"...", "..."},
        {"a/..b/c", "a/..b/c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize(c.input), c.expected) << c.input;
    }
}

TEST(PathOps, DirnameAndBasenameSplitTheLastComponent) {
    // Trailing slashes are ignored before splitting, so "/a/b/" has the same parent as "/a/b".
    const Case dirs[] = {
        {"/a/b", "/a"}, {"/a/b/", "/a"}, {"a//b", "a"}, {"a", "."},     {"a/", "."},
        {"/a", "/"},    {"/", "/"},      {"", "."},     {"../x", ".."}, {"//a", "/"},
    };
    for (const Case& c : dirs) {
        EXPECT_EQ(dirname(c.input), c.expected) << c.input;
    }
    const Case bases[] = {
        {"/a/b", "b"}, {"/a/b//", "b"}, {"b", "b"}, {"/", ""}, {"", ""}, {"a/.hidden", ".hidden"},
    };
    for (const Case& c : bases) {
        EXPECT_EQ(basename(c.input), c.expected) << c.input;
    }
}

// The extension may be given with or without its dot, and may have several parts.
TEST(PathOps, BasenameDropsOnlyTheGivenExtension) {
    EXPECT_EQ(basename("/x/report.tar.gz", ".gz"), "report.tar");
    EXPECT_EQ(basename("/x/report.tar.gz", "gz"), "report.tar");
    EXPECT_EQ(basename("/x/report.tar.gz", "tar.gz"), "report");
    EXPECT_EQ(basename("/x/report.tar.gz", ".txt"), "report.tar.gz");
    EXPECT_EQ(basename("/x/reportgz", "gz"), "reportgz"); // not an extension without the dot
    EXPECT_EQ(basename("/x/.gz", ".gz"), ".gz");          // nothing would be left
    EXPECT_EQ(basename("/x/a.gz", ""), "a.gz");
}

TEST(PathOps, ExtnameIsWhatFollowsTheLastDotOfTheName) {
    // Dots in a folder's name do not count, nor does a dot that begins the name or ends it.
    const Case cases[] = {
        {"a/b.txt", "txt"}, {"b.tar.gz", "gz"}, {".profile", ""}, {"file.", ""},
        {"a.b/c", ""},      {"noext", ""},      {"..", ""},       {"a/b.txt/", "txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extname(c.input), c.expected) << c.input;
    }
}

TEST(PathOps, JoinKeepsAbsolutePartsBelowWhatCameBefore) {
    // The parts are put together first and then normalized: /a/b/../c/d.txt becomes /a/c/d.txt.
    EXPECT_EQ(join({"/a", "b/", "../c", "d.txt"}), "/a/c/d.txt");
    EXPECT_EQ(join({"a", "/b"}), "a/b");
    EXPECT_EQ(join({"", "a", ""}), "a");
    EXPECT_EQ(join({}), ".");
    EXPECT_EQ(join({"..", "a"}), "../a");
}

TEST(PathOps, ResolveStartsAgainAtAbsolutePartsAndIsAlwaysAbsolute) {
    EXPECT_EQ(resolve({"x", "./y"}, "/work"), "/work/x/y");
    // "/etc" discards both the base and "x" before it, where join would have kept them.
    EXPECT_EQ(resolve({"x", "/etc", "passwd"}, "/work"), "/etc/passwd");
    EXPECT_EQ(resolve({}, "/work/"), "/work");
    // The first step up reaches the root, and the other two stay there.
    EXPECT_EQ(resolve({"../../.."}, "/work"), "/");
    EXPECT_EQ(resolve({""}, "/work"), "/work");
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute(""));
}

} // namespace
} // namespace shell::paths
