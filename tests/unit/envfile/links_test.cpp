#include "fake_environment.hpp"
#include "temp_tree.hpp"

#include <functional>

namespace {

// A `.env` link in {root}/home/work, the folder searched from, and what comes of it. The
// tree: {root}/.env (A=outer), {root}/home/shared/.env (A=linked).
struct LinkCase {
    const char* name;
    Runner runner;
    std::function<void(const fs::path& root)> arrange;
    const char* loaded;  // the value of A afterwards; nullptr: refused
    const char* message; // the refusal, or the line saying why the link was passed over
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class Links : public TempTree, public testing::WithParamInterface<LinkCase> {};

void link(const fs::path& target, const fs::path& at) {
    fs::create_symlink(target, at);
}

void add(fs::perms perms, const fs::path& path) {
    fs::permissions(path, perms, fs::perm_options::add);
}

TEST_P(Links, AreFollowedOnlyWhereNobodyElseCouldChangeThem) {
    const auto& c = GetParam();
    if (const char* why = cannot_run(c.runner)) {
        GTEST_SKIP() << why;
    }
    write(".env", "A=outer\n");
    dir("home/work");
    dir("home/shared");
    write("home/shared/.env", "A=linked\n");
    c.arrange(root_);
    const auto previous = fs::current_path();
    fs::current_path(root_ / "home/work");

    testing::internal::CaptureStderr();
    // Into the process environment, so what the user is told is checked too.
    ::unsetenv("A");
    const auto result = envfile::load_nearest();
    const std::string said = testing::internal::GetCapturedStderr();
    const char* loaded = std::getenv("A");
    const std::string value = loaded ? loaded : "";
    ::unsetenv("A");
    fs::current_path(previous);

    if (c.loaded) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(value, c.loaded);
        EXPECT_EQ(said, c.message ? at_root(c.message) + "\n" : "");
    } else {
        ASSERT_FALSE(result.ok()) << "loaded A=" << value;
        EXPECT_EQ(result.error(), at_root(c.message));
        EXPECT_EQ(said, at_root(c.message) + "\n");
        EXPECT_EQ(loaded, nullptr);
    }
}

// clang-format off
const LinkCase link_cases[] = {
    // One file for several checkouts, in the user's own folders.
    {"relative_in_our_folders", Runner::anyone,
     [](const fs::path& r) { link("../shared/.env", r / "home/work/.env"); }, "linked", nullptr},
    {"absolute_in_our_folders", Runner::anyone,
     [](const fs::path& r) { link(r / "home/shared/.env", r / "home/work/.env"); }, "linked",
     nullptr},
    // Others may add names to a sticky folder, not replace ours: what it holds of ours is ours.
    {"through_a_sticky_folder_to_our_file", Runner::anyone,
     [](const fs::path& r) {
         add(fs::perms::all | fs::perms::sticky_bit, r / "home/shared");
         link("../shared/.env", r / "home/work/.env");
     },
     "linked", nullptr},
    {"in_a_sticky_folder", Runner::anyone,
     [](const fs::path& r) {
         add(fs::perms::all | fs::perms::sticky_bit, r / "home/work");
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it is a symbolic link in a folder that other "
              "users can write"},
    {"in_a_shared_folder", Runner::anyone,
     [](const fs::path& r) {
         add(fs::perms::others_write, r / "home/work");
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "not looking for .env in {root}/home/work or above: other users can write it"},
    {"to_a_file_of_another_user", Runner::root,
     [](const fs::path& r) {
         ASSERT_EQ(::chown((r / "home/shared/.env").c_str(), 54321, -1), 0);
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links to {root}/home/shared/.env, and it "
              "belongs to another user (uid 54321)"},
    {"to_a_file_others_may_write", Runner::anyone,
     [](const fs::path& r) {
         set_acl(r / "home/shared/.env", "u::rw-,u:54321:rw-,g::r--,m::rw-,o::r--");
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links to {root}/home/shared/.env, and user "
              "54321 can write it by its ACL"},
    {"through_a_folder_others_may_write", Runner::anyone,
     [](const fs::path& r) {
         add(fs::perms::others_write, r / "home/shared");
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links through {root}/home/shared, and other "
              "users can write it"},
    {"through_a_folder_of_another_user", Runner::root,
     [](const fs::path& r) {
         ASSERT_EQ(::chown((r / "home/shared").c_str(), 54321, -1), 0);
         link(r / "home/shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links through {root}/home/shared, and it "
              "belongs to another user (uid 54321)"},
    // Resolution takes one link, never a chain someone could redirect along the way.
    {"to_another_link", Runner::anyone,
     [](const fs::path& r) {
         fs::rename(r / "home/shared/.env", r / "home/shared/real");
         link("real", r / "home/shared/.env");
         link("../shared/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links to {root}/home/shared/.env, another "
              "symbolic link"},
    {"through_a_linked_folder", Runner::anyone,
     [](const fs::path& r) {
         link("shared", r / "home/elsewhere");
         link("../elsewhere/.env", r / "home/work/.env");
     },
     nullptr, "ignoring {root}/home/work/.env: it links through {root}/home/elsewhere, another "
              "symbolic link"},
    {"to_itself", Runner::anyone,
     [](const fs::path& r) { link(".env", r / "home/work/.env"); },
     nullptr, "ignoring {root}/home/work/.env: it links to {root}/home/work/.env, another "
              "symbolic link"},
    // A link to nothing or to a folder is passed over, as a folder named .env is.
    {"dangling", Runner::anyone,
     [](const fs::path& r) { link("../missing/.env", r / "home/work/.env"); }, "outer",
     "skipping {root}/home/work/.env: it links to {root}/home/missing/.env, which does not "
     "exist"},
    {"to_a_folder", Runner::anyone,
     [](const fs::path& r) { link("../shared", r / "home/work/.env"); }, "outer",
     "skipping {root}/home/work/.env: it links to {root}/home/shared, a folder"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Links, testing::ValuesIn(link_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
