#include "fake_environment.hpp"
#include "temp_tree.hpp"

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>

namespace {

using shell::Result;

// Who may write a folder or file of the search, and whether its `.env` is taken.
struct RightsCase {
    const char* name;
    Runner runner;
    std::function<void(const fs::path&)> grant; // what others get, beyond the owner's rights
    const char* reason;                         // why it is refused; nullptr: it is taken
};

void PrintTo(const RightsCase& c, std::ostream* out) {
    *out << c.name;
}

void add(fs::perms perms, const fs::path& path) {
    fs::permissions(path, perms, fs::perm_options::add);
}

void hand_to(int owner, int group, const fs::path& path) {
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0) << path;
}

std::string our_group_entry(const char* permissions) {
    return "g:" + std::to_string(::getegid()) + ":" + permissions;
}

// What a rights row expects, and its runner.
class Rights : public TempTree, public testing::WithParamInterface<RightsCase> {
  protected:
    void expect(const Result<fs::path>& result, FakeEnvironment& env,
                const std::string& refusal_start) {
        const auto& c = GetParam();
        if (!c.reason) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(env.get("A"), "inner");
            return;
        }
        ASSERT_FALSE(result.ok()) << "taken";
        EXPECT_EQ(result.error(), refusal_start + c.reason);
        EXPECT_TRUE(env.variables.empty());
    }
};

class FolderRights : public Rights {};
class FileRights : public Rights {};

// The folder that holds the file decides who could have put it there, so each folder on the
// way up is judged as the file is, and the search stops at the first that fails.
TEST_P(FolderRights, DecideWhetherTheSearchGoesOn) {
    const auto& c = GetParam();
    if (const char* why = cannot_run(c.runner)) {
        GTEST_SKIP() << why;
    }
    write(".env", "A=outer\n");
    const auto folder = dir("a");
    dir("a/b");
    write("a/.env", "A=inner\n");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    c.grant(folder);
    FakeEnvironment env;

    const auto result = envfile::load_nearest(root_ / "a/b", env);

    expect(result, env, "not looking for .env in " + folder.string() + " or above: ");
}

const char* const user_acl = "u::rwx,u:54321:rwx,g::r-x,m::rwx,o::r-x";

// clang-format off
const RightsCase folder_cases[] = {
    {"ours", Runner::anyone, [](const fs::path&) {}, nullptr},
    {"writable_by_everyone", Runner::anyone,
     [](const fs::path& p) { add(fs::perms::others_write, p); }, "other users can write it"},
    {"writable_by_everyone_sticky", Runner::anyone,
     [](const fs::path& p) { add(fs::perms::others_write | fs::perms::sticky_bit, p); }, nullptr},
    {"another_users", Runner::root, [](const fs::path& p) { hand_to(54321, -1, p); },
     "it belongs to another user (uid 54321)"},
    {"another_users_sticky", Runner::root,
     [](const fs::path& p) {
         add(fs::perms::others_write | fs::perms::sticky_bit, p);
         hand_to(54321, -1, p);
     },
     "it belongs to another user (uid 54321)"},
    {"roots", Runner::root, [](const fs::path& p) { hand_to(0, 0, p); }, nullptr},
    {"writable_by_a_shared_group", Runner::root,
     [](const fs::path& p) { add(fs::perms::group_write, p); hand_to(-1, 54321, p); },
     "members of group 54321 can write it"},
    {"writable_by_our_own_group", Runner::anyone,
     [](const fs::path& p) { add(fs::perms::group_write, p); }, nullptr},
    {"named_user_in_its_acl", Runner::anyone,
     [](const fs::path& p) { set_acl(p, user_acl); },
     "user 54321 can write it by its ACL"},
    {"named_user_in_its_acl_masked", Runner::anyone,
     [](const fs::path& p) { set_acl(p, "u::rwx,u:54321:rwx,g::r-x,m::r-x,o::r-x"); },
     nullptr},
    {"named_group_in_its_acl", Runner::anyone,
     [](const fs::path& p) { set_acl(p, "u::rwx,g::r-x,g:54321:rwx,m::rwx,o::r-x"); },
     "members of group 54321 can write it by its ACL"},
    {"our_own_group_in_its_acl", Runner::anyone,
     [](const fs::path& p) {
         set_acl(p, ("u::rwx,g::r-x," + our_group_entry("rwx") + ",m::rwx,o::r-x").c_str());
     },
     nullptr},
    {"named_user_in_its_default_acl", Runner::anyone,
     [](const fs::path& p) { set_acl(p, user_acl, ACL_TYPE_DEFAULT); },
     "user 54321 can write what is made in it by its default ACL"},
    {"named_group_in_its_default_acl", Runner::anyone,
     [](const fs::path& p) {
         set_acl(p, "u::rwx,g::r-x,g:54321:rw-,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
     },
     "members of group 54321 can write what is made in it by its default ACL"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FolderRights, testing::ValuesIn(folder_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries reach every process we start, so a file someone else could write is refused and
// the search goes no further up.
TEST_P(FileRights, DecideWhetherTheFileIsTaken) {
    const auto& c = GetParam();
    if (const char* why = cannot_run(c.runner)) {
        GTEST_SKIP() << why;
    }
    write(".env", "A=outer\n");
    dir("a");
    write("a/.env", "A=inner\n");
    const auto file = root_ / "a/.env";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    c.grant(file);
    FakeEnvironment env;

    const auto result = envfile::load_nearest(root_ / "a", env);

    expect(result, env, "ignoring " + file.string() + ": ");
}

// clang-format off
const RightsCase file_cases[] = {
    {"ours", Runner::anyone, [](const fs::path&) {}, nullptr},
    {"writable_by_everyone", Runner::anyone,
     [](const fs::path& p) { add(fs::perms::others_write, p); }, "other users can write it"},
    {"another_users", Runner::root, [](const fs::path& p) { hand_to(54321, -1, p); },
     "it belongs to another user (uid 54321)"},
    {"roots", Runner::root, [](const fs::path& p) { hand_to(0, 0, p); }, nullptr},
    {"writable_by_a_shared_group", Runner::root,
     [](const fs::path& p) { add(fs::perms::group_write, p); hand_to(-1, 54321, p); },
     "members of group 54321 can write it"},
    {"writable_by_our_own_group", Runner::anyone,
     [](const fs::path& p) { add(fs::perms::group_write, p); }, nullptr},
    // With an ACL the group bits are its mask: they show no named user's write.
    {"named_user_in_its_acl", Runner::anyone,
     [](const fs::path& p) { set_acl(p, "u::rw-,u:54321:rw-,g::r--,m::rw-,o::r--"); },
     "user 54321 can write it by its ACL"},
    {"named_user_in_its_acl_masked", Runner::anyone,
     [](const fs::path& p) { set_acl(p, "u::rw-,u:54321:rw-,g::r--,m::r--,o::r--"); },
     nullptr},
    {"named_group_in_its_acl", Runner::anyone,
     [](const fs::path& p) { set_acl(p, "u::rw-,g::r--,g:54321:rw-,m::rw-,o::r--"); },
     "members of group 54321 can write it by its ACL"},
    {"our_own_group_in_its_acl", Runner::anyone,
     [](const fs::path& p) {
         set_acl(p, ("u::rw-,g::r--," + our_group_entry("rw-") + ",m::rw-,o::r--").c_str());
     },
     nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FileRights, testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class DefaultAcl : public TempTree {};

// The user shares a folder with a colleague by a default ACL and writes `.env` there under
// the usual umask: the file inherits the colleague's write right.
TEST_F(DefaultAcl, AFileWrittenUnderItIsRefused) {
    const auto folder = dir("shared");
    set_acl(folder, "u::rwx,u:54321:rw-,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
    const mode_t previous = ::umask(022);
    write("shared/.env", "A=inner\n");
    ::umask(previous);
    FakeEnvironment env;

    const auto refused_folder = envfile::load_nearest(folder, env);
    ASSERT_EQ(::acl_delete_def_file(folder.c_str()), 0);
    const auto refused_file = envfile::load_nearest(folder, env);

    ASSERT_FALSE(refused_folder.ok());
    EXPECT_EQ(refused_folder.error(),
              "not looking for .env in " + folder.string() +
                  " or above: user 54321 can write what is made in it by its default ACL");
    ASSERT_FALSE(refused_file.ok());
    EXPECT_EQ(refused_file.error(),
              "ignoring " + (folder / ".env").string() + ": user 54321 can write it by its ACL");
    EXPECT_TRUE(env.variables.empty());
}

// An account made for the test, removed after it.
class TestAccount {
  public:
    TestAccount(std::string name, const std::string& options) : name_(std::move(name)) {
        const std::string command = "useradd --system --no-create-home --shell /usr/sbin/nologin " +
                                    options + " " + name_ + " >/dev/null 2>&1";
        made_ = std::system(command.c_str()) == 0;
    }
    ~TestAccount() {
        if (made_) {
            (void)std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
        }
    }
    TestAccount(const TestAccount&) = delete;
    TestAccount& operator=(const TestAccount&) = delete;

    bool made() const { return made_; }
    const std::string& name() const { return name_; }
    uid_t uid() const { return ::getpwnam(name_.c_str())->pw_uid; }
    gid_t gid() const { return ::getpwnam(name_.c_str())->pw_gid; }

  private:
    std::string name_;
    bool made_ = false;
};

// `judge` run in a child process that is `account` alone; its answer, or why there is none.
std::string as_account(const TestAccount& account, const std::function<std::string()>& judge) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const uid_t uid = account.uid();
    const gid_t gid = account.gid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer = "cannot become " + account.name();
        if (::setgroups(1, &gid) == 0 && ::setresgid(gid, gid, gid) == 0 &&
            ::setresuid(uid, uid, uid) == 0) {
            answer = judge();
        }
        (void)!::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

class SharedGroup : public TempTree {};

// A group bearing the user's name is theirs only while it reaches nobody else: not as
// another account's primary group, nor by listing them.
TEST_F(SharedGroup, ReachesEveryoneWhoseGroupItIs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making accounts for the test needs root; the root run has this row";
    }
    const std::string suffix = std::to_string(::getpid());
    const TestAccount user("envu" + suffix, "--user-group");
    ASSERT_TRUE(user.made()) << "useradd " << user.name();
    hand_to(static_cast<int>(user.uid()), static_cast<int>(user.gid()), root_);
    write(".env", "A=inner\n");
    const auto file = root_ / ".env";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
    hand_to(static_cast<int>(user.uid()), static_cast<int>(user.gid()), file);
    const auto judge = [&] {
        FakeEnvironment env;
        const auto result = envfile::load_nearest(root_, env);
        return result.ok() ? "taken " + env.get("A").value_or("") : result.error();
    };
    const std::string group = "group " + user.name() + " (gid " + std::to_string(user.gid()) + ")";

    EXPECT_EQ(as_account(user, judge), "taken inner");
    {
        const TestAccount peer("envp" + suffix, "--gid " + user.name());
        ASSERT_TRUE(peer.made()) << "useradd " << peer.name();
        EXPECT_EQ(as_account(user, judge),
                  "ignoring " + file.string() + ": members of " + group +
                      " can write it, and that group is also the primary group of user " +
                      peer.name() + " (uid " + std::to_string(peer.uid()) + ")");
    }
    const TestAccount member("envm" + suffix, "--user-group --groups " + user.name());
    ASSERT_TRUE(member.made()) << "useradd " << member.name();
    EXPECT_EQ(as_account(user, judge), "ignoring " + file.string() + ": members of " + group +
                                           " can write it, and that group lists " + member.name());
}

} // namespace
