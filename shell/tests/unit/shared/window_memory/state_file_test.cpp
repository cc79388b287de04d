#include "shell/gobject.hpp"
#include "window_memory/state_file.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kept = R"({"windows": {"main": {"width": 820, "height": 910}}})";

// What this process has read so far, as the kernel counts it.
std::uint64_t bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t count = 0;
    while (io >> name >> count) {
        if (name == "rchar:") {
            return count;
        }
    }
    return 0;
}

class StateFolder : public ::testing::Test {
  public:
    void SetUp() override {
        const GString_ptr made(g_dir_make_tmp("state-file-XXXXXX", nullptr));
        root_ = made.get();
        folder_ = root_ / "state";
        fs::create_directory(folder_);
        ::chmod(folder_.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path file() const { return folder_ / "window-state.json"; }
    void write(const std::string& text, mode_t mode = 0600) const {
        std::ofstream(file()) << text;
        ::chmod(file().c_str(), mode);
    }
    mode_t folder_mode() const {
        struct stat info {};
        ::stat(folder_.c_str(), &info);
        return info.st_mode & 07777;
    }

    fs::path root_;
    fs::path folder_;
};

TEST_F(StateFolder, OnlyARegularFileOfTheUsersWithinTheSizeIsRead) {
    const struct {
        const char* what;
        std::function<void(const StateFolder&)> plant;
        bool read;
    } cases[] = {
        {"the file as the program writes it", [](const auto& t) { t.write(kept); }, true},
        // Opened for reading, a pipe with no writer held up the start for good.
        {"a pipe", [](const auto& t) { ::mkfifo(t.file().c_str(), 0600); }, false},
        {"a link to /dev/zero", [](const auto& t) { fs::create_symlink("/dev/zero", t.file()); },
         false},
        {"a link to a good file",
         [](const auto& t) {
             std::ofstream(t.root_ / "elsewhere.json") << kept;
             fs::create_symlink(t.root_ / "elsewhere.json", t.file());
         },
         false},
        {"a folder", [](const auto& t) { fs::create_directory(t.file()); }, false},
        {"3 GiB, sparse",
         [](const auto& t) {
             t.write(kept);
             fs::resize_file(t.file(), 3ULL << 30);
         },
         false},
        {"just within the size",
         [](const auto& t) { t.write(kept + std::string(most_state_file_bytes - 52, ' ')); }, true},
        {"a byte over the size",
         [](const auto& t) { t.write(kept + std::string(most_state_file_bytes - 51, ' ')); },
         false},
        {"one others may write", [](const auto& t) { t.write(kept, 0622); }, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(file());
        c.plant(*this);
        const std::uint64_t before = bytes_read();
        const auto text = read_state_file(file());
        // Reading /proc/self/io counts too: a page at most.
        EXPECT_LE(bytes_read() - before, most_state_file_bytes + 1 + 4096) << c.what;
        EXPECT_EQ(text.has_value(), c.read) << c.what;
        if (text && c.read) {
            EXPECT_EQ(text->substr(0, 52), kept) << c.what;
        }
    }
    EXPECT_EQ(std::string(kept).size(), 52U);
}

TEST_F(StateFolder, AFolderOthersMayEnterIsNarrowedToTheUser) {
    write(kept);
    ::chmod(folder_.c_str(), 0777);
    EXPECT_EQ(read_state_file(file()), std::optional<std::string>(kept));
    EXPECT_EQ(folder_mode(), 0700U);

    ::chmod(folder_.c_str(), 0755);
    EXPECT_TRUE(private_state_folder(folder_));
    EXPECT_EQ(folder_mode(), 0700U);
}

TEST_F(StateFolder, AMissingFolderIsMadeOnlyToWrite) {
    fs::remove_all(folder_);
    EXPECT_EQ(read_state_file(file()), std::nullopt);
    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_TRUE(private_state_folder((folder_ / "deeper").string()));
    EXPECT_EQ(folder_mode(), 0700U);
}

// Giving a file or folder to another user takes root; "nobody" is an account that every
// Debian system has and that no one logs in as.
uid_t another_user() {
    if (::geteuid() != 0) {
        return 0;
    }
    const struct passwd* account = ::getpwnam("nobody");
    return account ? account->pw_uid : 0;
}

TEST_F(StateFolder, WhatAnotherUserOwnsIsNeitherReadNorUsed) {
    const uid_t other = another_user();
    if (other == 0) {
        GTEST_SKIP() << "giving a folder to another user takes root and a \"nobody\" account";
    }
    write(kept);
    ASSERT_EQ(::chown(file().c_str(), other, other), 0);
    EXPECT_EQ(read_state_file(file()), std::nullopt) << "a file of another user's";

    write(kept);
    ::chmod(folder_.c_str(), 0777);
    ASSERT_EQ(::chown(folder_.c_str(), other, other), 0);
    EXPECT_EQ(read_state_file(file()), std::nullopt) << "a folder of another user's";
    const auto refused = private_state_folder(folder_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), folder_.string() + " belongs to another user");
    EXPECT_EQ(folder_mode(), 0777U) << "another's folder is not the program's to change";
}

} // namespace
} // namespace shell
