#include "fake_environment.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Search : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "envfile-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root_ / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path dir(const fs::path& relative) const {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }

    void write(const fs::path& relative, const std::string& content) const {
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }

    fs::path root_;
};

TEST_F(Search, FindsTheFileTwoLevelsUp) {
    write(".env", "STARTUP_URL=http://example.test/\n");
    FakeEnvironment env;

    const auto result = envfile::load_nearest(dir("a/b"), env);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), root_ / ".env");
    EXPECT_EQ(env.get("STARTUP_URL"), "http://example.test/");
}

TEST_F(Search, NearestFileWins) {
    write(".env", "A=outer\n");
    dir("a");
    write("a/.env", "A=inner\n");

    const auto found = envfile::find_nearest(root_ / "a");

    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value(), root_ / "a/.env");
}

TEST_F(Search, SkipsWhatIsNotARegularFile) {
    write(".env", "A=parent\n");
    dir("a/.env"); // a directory
    dir("a/b");
    ASSERT_EQ(::mkfifo((root_ / "a/b/.env").c_str(), 0600), 0);

    const auto found = envfile::find_nearest(root_ / "a/b");

    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value(), root_ / ".env");
}

// Whoever can put a link in the way decides what it points at, and a file of ours with their
// content is easy to come by (a download), so no link is followed, and none is looked past.
TEST_F(Search, RefusesASymbolicLinkWhereverItPoints) {
    struct Case {
        const char* name;
        const char* target;
    };
    const Case cases[] = {
        {"to a file of ours", "../real"},
        {"dangling", "missing"},
        {"a loop", ".env"},
    };
    write(".env", "A=parent\n");
    write("real", "A=linked\n");
    dir("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.target, root_ / "a/.env");
        FakeEnvironment env;

        const auto result = envfile::load_nearest(root_ / "a", env);

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(),
                  "ignoring " + (root_ / "a/.env").string() + ": it is a symbolic link");
        EXPECT_TRUE(env.variables.empty());
        fs::remove(root_ / "a/.env");
    }
}

// Who owns a folder or file of the search, who else may write it, and whether it is taken.
struct OwnershipCase {
    const char* name;
    fs::perms extra;
    int owner; // -1: ours
    int group; // -1: ours
    bool needs_root;
    bool taken;
};

// The folder that holds the file decides who could have put it there, so each folder on the
// way up is judged as the file is, and the search stops at the first that fails.
TEST_F(Search, StopsAtAFolderOthersCouldHaveWritten) {
    const OwnershipCase cases[] = {
        {"ours, private", fs::perms::none, -1, -1, false, true},
        {"writable by everyone", fs::perms::others_write, -1, -1, false, false},
        {"writable by everyone, sticky", fs::perms::others_write | fs::perms::sticky_bit, -1, -1,
         false, true},
        {"another user's", fs::perms::none, 54321, -1, true, false},
        {"another user's, sticky", fs::perms::others_write | fs::perms::sticky_bit, 54321, -1, true,
         false},
        {"root's", fs::perms::none, 0, 0, true, true},
        {"writable by a shared group", fs::perms::group_write, -1, 54321, true, false},
        {"writable by our own group", fs::perms::group_write, -1, -1, true, true},
    };
    write(".env", "A=outer\n");
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) {
            continue; // only root can hand a folder to someone else
        }
        // The folder with the file, and one it is searched from.
        const auto folder = dir("a");
        dir("a/b");
        write("a/.env", "A=inner\n");
        fs::permissions(folder, fs::perms::owner_all | c.extra);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.group), 0);
        FakeEnvironment env;

        const auto result = envfile::load_nearest(root_ / "a/b", env);

        EXPECT_EQ(result.ok(), c.taken);
        if (c.taken) {
            EXPECT_EQ(env.get("A"), "inner");
        } else {
            EXPECT_EQ(
                result.error().find("not looking for .env in " + folder.string() + " or above: "),
                0u)
                << result.error();
            EXPECT_TRUE(env.variables.empty());
        }
        fs::remove_all(folder);
    }
}

// Where others may add names, a second name of one of our files is how they would plant it.
TEST_F(Search, RefusesAFileWithAnotherNameInAFolderOthersMayWrite) {
    write("ours", "A=linked\n");
    const auto folder = dir("shared");
    ASSERT_EQ(::link((root_ / "ours").c_str(), (folder / ".env").c_str()), 0);
    FakeEnvironment env;

    EXPECT_TRUE(envfile::load_nearest(folder, env).ok()); // our own folder: only we could

    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    const auto result = envfile::load_nearest(folder, env);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "ignoring " + (folder / ".env").string() +
                                  ": it has other names, in a folder that other users can write");
}

TEST_F(Search, StopsAtAFolderItMayNotSearch) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    write(".env", "A=parent\n");
    dir("locked/inner");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_FALSE(envfile::find_nearest(root_ / "locked").ok());
}

TEST_F(Search, NothingFoundAboveTheRoot) {
    for (auto p = root_;; p = p.parent_path()) {
        std::error_code unused;
        if (fs::exists(fs::symlink_status(p / ".env", unused))) {
            GTEST_SKIP() << "this machine has " << (p / ".env");
        }
        if (p == p.parent_path()) {
            break;
        }
    }
    FakeEnvironment env;

    EXPECT_FALSE(envfile::load_nearest(dir("a"), env).ok());
}

TEST_F(Search, PartialLoadIsReportedButKept) {
    write(".env", "A=1\nB=2\nC D\nE=5\n");
    FakeEnvironment env;

    const auto result = envfile::load_nearest(root_, env);

    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("line 3"), std::string::npos) << result.error();
    EXPECT_EQ(env.variables, (FakeEnvironment::Variables{{"A", "1"}, {"B", "2"}}));
}

// Entries reach every process we start, so a file someone else could write is refused and
// the search goes no further up.
TEST_F(Search, RefusesAFileOthersCouldHaveWritten) {
    const OwnershipCase cases[] = {
        {"ours, private", fs::perms::none, -1, -1, false, true},
        {"writable by everyone", fs::perms::others_write, -1, -1, false, false},
        {"another user's", fs::perms::none, 54321, -1, true, false},
        {"root's", fs::perms::none, 0, 0, true, true},
        {"writable by a shared group", fs::perms::group_write, -1, 54321, true, false},
        {"writable by our own group", fs::perms::group_write, -1, -1, true, true},
    };
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) {
            continue; // only root can hand a file to someone else
        }
        write(".env", "A=outer\n");
        dir("a");
        write("a/.env", "A=inner\n");
        const auto file = root_ / "a/.env";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | c.extra);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        FakeEnvironment env;

        const auto result = envfile::load_nearest(root_ / "a", env);

        EXPECT_EQ(result.ok(), c.taken);
        if (c.taken) {
            EXPECT_EQ(env.get("A"), "inner");
        } else {
            EXPECT_NE(result.error().find(file.string()), std::string::npos) << result.error();
            EXPECT_TRUE(env.variables.empty());
        }
        fs::remove(file);
    }
}

TEST_F(Search, ARefusedFileIsNamedOnStandardError) {
    write(".env", "ENVFILE_TEST_PLANTED=1\n");
    fs::permissions(root_ / ".env", fs::perms::others_write, fs::perm_options::add);
    const auto previous = fs::current_path();
    fs::current_path(dir("work"));

    testing::internal::CaptureStderr();
    const auto result = envfile::load_nearest();
    const std::string said = testing::internal::GetCapturedStderr();

    fs::current_path(previous);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(std::getenv("ENVFILE_TEST_PLANTED"), nullptr);
    EXPECT_EQ(said, "ignoring " + (root_ / ".env").string() + ": other users can write it\n");
}

// The one test on the real process: working directory and environment.
TEST_F(Search, LoadsIntoTheProcessEnvironmentFromTheWorkingDirectory) {
    write(".env", "ENVFILE_TEST_KEPT=file\nENVFILE_TEST_NEW=new\nENVFILE_TEST_BAD=fixed\n");
    ::setenv("ENVFILE_TEST_KEPT", "process", 1);
    ::setenv("ENVFILE_TEST_BAD", "\xFF\xFE", 1); // not UTF-8: counts as unset
    ::unsetenv("ENVFILE_TEST_NEW");
    const auto previous = fs::current_path();
    fs::current_path(dir("work/here"));

    const auto result = envfile::load_nearest();

    fs::current_path(previous);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), root_ / ".env");
    EXPECT_STREQ(std::getenv("ENVFILE_TEST_KEPT"), "process");
    EXPECT_STREQ(std::getenv("ENVFILE_TEST_NEW"), "new");
    EXPECT_STREQ(std::getenv("ENVFILE_TEST_BAD"), "fixed");
    for (const char* name : {"ENVFILE_TEST_KEPT", "ENVFILE_TEST_NEW", "ENVFILE_TEST_BAD"}) {
        ::unsetenv(name);
    }
}

} // namespace
