#include "bridge_protocol/web_process_folder.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct stat status_of(mode_t mode, uid_t owner) {
    struct stat status {};
    status.st_mode = mode;
    status.st_uid = owner;
    return status;
}

constexpr uid_t user = 1000;

struct StatusCase {
    mode_t mode;
    uid_t owner;
    const char* refusal; // nullptr: trusted
};

void expect_rule(const std::function<std::optional<std::string>(const struct stat&, uid_t)>& rule,
                 std::initializer_list<StatusCase> cases) {
    for (const StatusCase& c : cases) {
        const auto refusal = rule(status_of(c.mode, c.owner), user);
        if (c.refusal) {
            EXPECT_EQ(refusal, c.refusal) << std::oct << c.mode << " " << std::dec << c.owner;
        } else {
            EXPECT_FALSE(refusal) << std::oct << c.mode << " " << std::dec << c.owner << ": "
                                  << *refusal;
        }
    }
}

TEST(UntrustedFolder, OnlyTheUsersOrRootsFolderThatNobodyElseMayWriteIn) {
    expect_rule(shell::untrusted_folder, {
                                             {S_IFDIR | 0755, user, nullptr},
                                             {S_IFDIR | 0755, 0, nullptr},
                                             {S_IFDIR | 0700, user, nullptr},
                                             {S_IFDIR | 0755, 1001, "it belongs to another user"},
                                             {S_IFDIR | 0775, user, "others may write in it"},
                                             {S_IFDIR | 0757, 0, "others may write in it"},
                                             {S_IFDIR | 01777, 0, "others may write in it"},
                                             {S_IFREG | 0755, user, "it is not a folder"},
                                         });
}

TEST(UntrustedEntry, OnlyRegularFilesOfTheUserOrRootThatNobodyElseMayWrite) {
    expect_rule(shell::untrusted_entry, {
                                            {S_IFREG | 0755, user, nullptr},
                                            {S_IFREG | 0644, 0, nullptr},
                                            {S_IFREG | 0600, user, nullptr},
                                            {S_IFREG | 0755, 1001, "belongs to another user"},
                                            {S_IFREG | 0775, user, "may be written by others"},
                                            {S_IFREG | 0646, 0, "may be written by others"},
                                            {S_IFLNK | 0777, user, "is a symbolic link"},
                                            {S_IFDIR | 0755, user, "is a folder"},
                                            {S_IFIFO | 0600, user, "is not a regular file"},
                                        });
}

TEST(UntrustedParent, NobodyElseMayReplaceWhatIsInItUnlessItIsSticky) {
    expect_rule(shell::untrusted_parent, {
                                             {S_IFDIR | 0755, user, nullptr},
                                             {S_IFDIR | 0755, 0, nullptr},
                                             {S_IFDIR | 01777, 0, nullptr},
                                             {S_IFDIR | 01775, user, nullptr},
                                             {S_IFDIR | 0755, 1001, "belongs to another user"},
                                             {S_IFDIR | 01777, 1001, "belongs to another user"},
                                             {S_IFDIR | 0777, 0, "lets others replace it"},
                                             {S_IFDIR | 0775, user, "lets others replace it"},
                                             {S_IFREG | 0755, user, "is not a folder"},
                                         });
}

// A folder `base/part` holding one module file, changed by each case, judged as a whole.
class CodeFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        gchar* made = g_dir_make_tmp("code-folder-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        base_ = made;
        g_free(made);
        part_ = base_ / "part";
        fs::create_directory(part_);
        fs::permissions(part_, fs::perms(0755));
        std::ofstream(part_ / "module.so") << "code";
        fs::permissions(part_ / "module.so", fs::perms(0755));
    }
    void TearDown() override { fs::remove_all(base_); }

    std::optional<std::string> judged() const {
        return shell::untrusted_code_folder(part_.string(), geteuid());
    }

    fs::path base_;
    fs::path part_;
};

TEST_F(CodeFolder, TakesAFolderOfTrustedFilesUnderFoldersNobodyElseMayChange) {
    EXPECT_EQ(judged(), std::nullopt);
    // A sticky folder above, as the temporary folder is, lets nobody replace the user's own.
    fs::permissions(base_, fs::perms(01777));
    EXPECT_EQ(judged(), std::nullopt);
}

TEST_F(CodeFolder, RefusesWhatOthersMayChange) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& base, const fs::path& part)> change;
        std::string refusal; // "BASE" stands for the folder above
    };
    const Case cases[] = {
        {"module writable by others",
         [](auto&, auto& part) { fs::permissions(part / "module.so", fs::perms(0757)); },
         "module.so in it may be written by others"},
        {"module writable by its group",
         [](auto&, auto& part) { fs::permissions(part / "module.so", fs::perms(0775)); },
         "module.so in it may be written by others"},
        {"a symbolic link beside it",
         [](auto&, auto& part) { fs::create_symlink(part / "module.so", part / "link.so"); },
         "link.so in it is a symbolic link"},
        {"a subfolder", [](auto&, auto& part) { fs::create_directory(part / "more"); },
         "more in it is a folder"},
        {"the folder writable by others",
         [](auto&, auto& part) { fs::permissions(part, fs::perms(0777)); },
         "others may write in it"},
        {"a folder above writable by others",
         [](auto& base, auto&) { fs::permissions(base, fs::perms(0777)); },
         "the folder BASE above it lets others replace it"},
        {"a folder above writable by its group",
         [](auto& base, auto&) { fs::permissions(base, fs::perms(0770)); },
         "the folder BASE above it lets others replace it"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.change(base_, part_);
        std::string refusal = c.refusal;
        if (const auto at = refusal.find("BASE"); at != std::string::npos) {
            refusal.replace(at, 4, base_.string());
        }
        EXPECT_EQ(judged(), refusal) << c.what;
    }
}

TEST_F(CodeFolder, RefusesWhatAnotherUserOwns) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give files to another user";
    }
    constexpr uid_t other = 54321;
    ASSERT_EQ(chown((part_ / "module.so").c_str(), other, other), 0);
    EXPECT_EQ(judged(), "module.so in it belongs to another user");
    ASSERT_EQ(chown((part_ / "module.so").c_str(), 0, 0), 0);
    ASSERT_EQ(chown(part_.c_str(), other, other), 0);
    EXPECT_EQ(judged(), "it belongs to another user");
    ASSERT_EQ(chown(part_.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(base_.c_str(), other, other), 0);
    EXPECT_EQ(judged(), "the folder " + base_.string() + " above it belongs to another user");
    // Sticky or not, the owner of a folder above may replace what is in it.
    fs::permissions(base_, fs::perms(01777));
    EXPECT_EQ(judged(), "the folder " + base_.string() + " above it belongs to another user");
}

} // namespace
