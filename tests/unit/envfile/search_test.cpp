#include "fake_environment.hpp"
#include "temp_tree.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using shell::Result;

class Search : public TempTree {};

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

// What the search is run from, and what it says there on standard error.
struct Said {
    Result<fs::path> result;
    std::string said;
};

Said load_from_working_directory(const fs::path& folder) {
    const auto previous = fs::current_path();
    fs::current_path(folder);
    testing::internal::CaptureStderr();
    auto result = envfile::load_nearest();
    std::string said = testing::internal::GetCapturedStderr();
    fs::current_path(previous);
    return {std::move(result), std::move(said)};
}

TEST_F(Search, SkipsWhatIsNotARegularFileAndSaysSo) {
    write(".env", "ENVFILE_TEST_SKIPPED=parent\n");
    dir("a/.env"); // a directory
    dir("a/b");
    ASSERT_EQ(::mkfifo((root_ / "a/b/.env").c_str(), 0600), 0);

    const auto [result, said] = load_from_working_directory(root_ / "a/b");

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), root_ / ".env");
    EXPECT_STREQ(std::getenv("ENVFILE_TEST_SKIPPED"), "parent");
    ::unsetenv("ENVFILE_TEST_SKIPPED");
    EXPECT_EQ(said, "skipping " + (root_ / "a/b/.env").string() + ": it is a named pipe\n" +
                        "skipping " + (root_ / "a/.env").string() + ": it is a folder\n");
}

// The search stops at a folder others may write either way, but only a `.env` there is worth
// a word: with none, nothing was refused that the user meant to be used.
TEST_F(Search, ARefusedFolderIsNamedOnlyWhenItHoldsAnEntry) {
    write(".env", "ENVFILE_TEST_ABOVE=1\n");
    const auto shared = dir("shared");
    dir("shared/work");
    fs::permissions(shared, fs::perms::others_write, fs::perm_options::add);

    const auto without_entry = load_from_working_directory(shared / "work");
    dir("shared/.env");
    const auto with_entry = load_from_working_directory(shared / "work");

    EXPECT_EQ(std::getenv("ENVFILE_TEST_ABOVE"), nullptr);
    ASSERT_FALSE(without_entry.result.ok());
    EXPECT_EQ(without_entry.said, "");
    ASSERT_FALSE(with_entry.result.ok());
    EXPECT_EQ(with_entry.said, "not looking for .env in " + shared.string() +
                                   " or above: other users can write it\n");
}

// A huge file is refused after reading no more than the limit, and nothing of it applied.
TEST_F(Search, RefusesAFileOverTheLimit) {
    struct Case {
        const char* name;
        std::uintmax_t size;
        bool taken;
    };
    const Case cases[] = {
        {"at the limit", envfile::largest_file, true},
        {"one byte more", envfile::largest_file + 1, false},
        {"3 GiB, sparse", std::uintmax_t{3} << 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(".env", "A=1\n#");
        fs::resize_file(root_ / ".env", c.size); // the rest: a comment of NUL characters
        FakeEnvironment env;

        const auto result = envfile::load_nearest(root_, env);

        if (c.taken) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(env.get("A"), "1");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(),
                      "ignoring " + (root_ / ".env").string() + ": it is larger than 1 MiB");
            EXPECT_TRUE(env.variables.empty());
        }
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
    if (const char* why = cannot_run(Runner::not_root)) {
        GTEST_SKIP() << why;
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

namespace {

// Start-up goes on whatever fails inside the loader, running out of memory included.
TEST_F(Search, AFailureInsideIsAValueNotAnException) {
    struct OutOfMemory final : envfile::Environment {
        std::optional<std::string> get(const std::string&) const override { return std::nullopt; }
        bool set(const std::string&, const std::string&) override { throw std::bad_alloc(); }
    } env;
    write(".env", "A=1\n");
    std::istringstream input("A=1\n");

    Result<fs::path> loaded = shell::Error{"not run"};
    EXPECT_NO_THROW(loaded = envfile::load_nearest(root_, env));
    Result<void> read = shell::Error{"not run"};
    EXPECT_NO_THROW(read = envfile::load(input, env));

    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("std::bad_alloc"), std::string::npos) << loaded.error();
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("std::bad_alloc"), std::string::npos) << read.error();
}

} // namespace
