/*
 * Checks how an address is handed to a desktop program: which launchers are tried, how the process
 * is started and what environment it gets. The launcher list depends on whether Linux runs on a
 * Windows host, and launch_first walks it until one program starts. FakePrograms puts shell
 * scripts on a private PATH; each writes down how it was started, and the test reads that record
 * back. ProcessEnvironment changes variables of the test process itself, to check that noted
 * original values are restored for launched programs and the notes removed.
 */
#include "launch.hpp"
#include "test_support.hpp"
#include "windows_host.hpp"

#include <csignal>
#include <glib.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace opener {
namespace {

using testing::TempDir;

TEST(OpenerWindowsHost, DetectedFromKernelTextsOutsideDocker) {
    struct Case {
        std::string release, version;
        bool docker, hosted;
    };
    // Either text may carry the word, in any case: the third row has a plain release and only its
    // version mentions Microsoft. Running in Docker overrides a match, as the fourth row shows
    // with the same release as the first, and empty texts mean no.
    for (const auto& c : std::vector<Case>{
             {"5.15.153.1-microsoft-standard-WSL2", "", false, true},
             {"4.4.0-19041-Microsoft", "", false, true},
             {"6.1.0-18-amd64", "Linux version 6.1.0 (Microsoft@Microsoft.com)", false, true},
             {"5.15.153.1-microsoft-standard-WSL2", "", true, false},
             {"6.1.0-18-amd64", "Linux version 6.1.0-18-amd64 (debian-kernel@lists)", false, false},
             {"", "", false, false},
         }) {
        EXPECT_EQ(is_windows_hosted(c.release, c.version, c.docker), c.hosted) << c.release;
    }
    EXPECT_TRUE(is_docker_container(true, ""));
    // Without the first flag, a docker path in the control group text is enough.
    EXPECT_TRUE(is_docker_container(false, "12:pids:/docker/4f1c9e\n"));
    EXPECT_FALSE(is_docker_container(false, "0::/user.slice/user-1000.slice\n"));
    // The real answer depends on the machine running the test, so only its repeatability can be
    // checked.
    EXPECT_EQ(running_on_windows_host(), running_on_windows_host());
}

TEST(OpenerLaunchers, TriedInOrderWithTheAddressAsOneArgument) {
    const std::string address = "https://a.example/x y";
    // The order is the order of the attempts. The space in the address must not split it: each
    // list holds it as a single last element.
    const std::vector<Argv> desktop{{"xdg-open", address},
                                    {"gio", "open", address},
                                    {"gnome-open", address},
                                    {"kde-open", address}};
    EXPECT_EQ(desktop_launchers(address, false), desktop);
    auto hosted = desktop;
    // On a Windows host wslview comes first and the four others stay behind it as fallbacks.
    hosted.insert(hosted.begin(), Argv{"wslview", address});
    EXPECT_EQ(desktop_launchers(address, true), hosted);
}

// A stand-in desktop program: records how it was started, then stays alive until released, so
// the test can see that nobody waited for it.
class FakePrograms : public ::testing::Test {
  protected:
    // Becomes the only directory on the launched program's PATH, so launchers installed on the
    // machine cannot be picked up.
    TempDir bin;
    TempDir records;

    // With executable false the file exists but cannot be run, which gives a different error from
    // a missing one.
    void install(const std::string& name, bool executable = true) {
        // The script sets its own PATH because the one it is given holds only the fake programs,
        // not readlink or awk. It reads its streams before the block, where stdout is redirected
        // to the record. Writing to a .part file and renaming it means a reader never sees half a
        // record. The closing loop ends on release or after 200 rounds of 0.05 seconds, about 10
        // seconds.
        testing::write_file(bin / name, R"sh(#!/bin/sh
PATH=/usr/bin:/bin
record=")sh" + (records / name) + R"sh("
stdin=$(readlink /proc/$$/fd/0)
stdout=$(readlink /proc/$$/fd/1)
stderr=$(readlink /proc/$$/fd/2)
{
  echo "argc=$#"
  for arg in "$@"; do printf 'arg=%s\n' "$arg"; done
  echo "pid=$$"
  echo "ppid=$(awk '{print $4}' /proc/$$/stat)"
  echo "sid=$(awk '{print $6}' /proc/$$/stat)"
  echo "stdin=$stdin"
  echo "stdout=$stdout"
  echo "stderr=$stderr"
} > "$record.part"
mv "$record.part" "$record"
i=0
while [ ! -e "$record.release" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done
)sh",
                            executable);
    }

    // This single entry is the whole environment, so nothing leaks in from the test process.
    Environment environment() const { return {"PATH=" + bin.path()}; }

    // The program's record as key to values, once it has been written.
    std::multimap<std::string, std::string> record_of(const std::string& name) {
        std::optional<std::string> text;
        // The program runs on its own, so its record appears some time after the launch returns.
        // If it never does, the text stays empty and so does the returned map.
        testing::pump_until(
            [&] { return (text = testing::read_file(records / name)).has_value(); });
        // Allows repeated keys, since each argument is written as its own arg line.
        std::multimap<std::string, std::string> fields;
        std::istringstream lines(text.value_or(""));
        for (std::string line; std::getline(lines, line);) {
            const auto equals = line.find('=');
            fields.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
        return fields;
    }

    // Creates the file the script's loop looks for, so the program ends at once instead of running
    // out its time.
    void release(const std::string& name) { testing::write_file(records / name + ".release", ""); }

    static std::vector<std::string> args(const std::multimap<std::string, std::string>& record) {
        std::vector<std::string> values;
        // Equal keys keep the order they were inserted in, so this is the order of the command
        // line.
        for (auto [it, end] = record.equal_range("arg"); it != end; ++it) {
            values.push_back(it->second);
        }
        return values;
    }
};

TEST_F(FakePrograms, AddressArrivesAsOneArgumentToADetachedProgram) {
    install("xdg-open");
    // Full of characters a shell would act on: spaces, quotes, a semicolon, command substitution
    // and an ampersand. If a shell came between, the address would be split or partly run.
    const std::string address = R"url(https://a.example/a b?q="x";echo 'y' $(id) `id`&z=%20)url";
    ASSERT_TRUE(launch_first(desktop_launchers(address, false), environment()));

    const auto record = record_of("xdg-open");
    ASSERT_FALSE(record.empty()) << "the fake program never ran";
    EXPECT_EQ(record.find("argc")->second, "1");
    EXPECT_EQ(args(record), std::vector<std::string>{address});
    const pid_t pid = std::stoi(record.find("pid")->second);
    // A process whose session id equals its own pid leads that session, so it is not tied to the
    // session of the test.
    EXPECT_EQ(std::stoi(record.find("sid")->second), pid) << "not in a session of its own";
    EXPECT_NE(std::stoi(record.find("sid")->second), getsid(0));
    // Another parent means the program was not left as a child that this process would have to
    // reap.
    EXPECT_NE(std::stoi(record.find("ppid")->second), getpid()) << "a direct child of ours";
    EXPECT_EQ(record.find("stdin")->second, "/dev/null");
    EXPECT_EQ(record.find("stdout")->second, "/dev/null");
    EXPECT_EQ(record.find("stderr")->second, "/dev/null");
    // Signal 0 sends nothing and only asks whether the process exists. It is still in its loop
    // because nothing has released it yet.
    EXPECT_EQ(kill(pid, 0), 0) << "the launch waited for the program to end";
    release("xdg-open");
}

// Only gio is on the PATH, so xdg-open fails first and the second entry runs, with its "open"
// ahead of the address.
TEST_F(FakePrograms, MissingLaunchersAreSkipped) {
    install("gio");
    ASSERT_TRUE(launch_first(desktop_launchers("mailto:x@a.example", false), environment()));
    const auto record = record_of("gio");
    EXPECT_EQ(args(record), (std::vector<std::string>{"open", "mailto:x@a.example"}));
    release("gio");
}

TEST_F(FakePrograms, WithNoLauncherTheLastAttemptsErrorIsTheReply) {
    auto none = launch_first(desktop_launchers("https://a.example", false), environment());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No such file or directory");

    // kde-open is last in the list, so its permission error must replace the three "not found"
    // errors before it.
    install("kde-open", false);
    auto last = launch_first(desktop_launchers("https://a.example", false), environment());
    ASSERT_FALSE(last);
    EXPECT_EQ(last.error(), "Permission denied");
}

TEST_F(FakePrograms, NamedProgramGetsTheAddressAlone) {
    install("browser");
    // Given by full path, so no PATH search is needed. A named program gets no extra words such as
    // gio's "open".
    ASSERT_TRUE(open_with_desktop("https://a.example/;x", bin / "browser"));
    EXPECT_EQ(args(record_of("browser")), std::vector<std::string>{"https://a.example/;x"});
    release("browser");

    // A named program that is missing is an error, with no fallback to the desktop launchers.
    auto missing = open_with_desktop("https://a.example", bin / "no-such-browser");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

// Sets variables for one test and puts every one of them back afterwards.
class ProcessEnvironment : public ::testing::Test {
  protected:
    // Changes a variable, or removes it when the value is empty. The old state is saved on the
    // first change only, so setting a name twice still restores what was there before the test.
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            // Copied into a string at once, as the returned pointer may not survive a later change
            // to the environment.
            const char* now = g_getenv(name.c_str());
            saved_[name] = now ? std::optional<std::string>(now) : std::nullopt;
        }
        if (value) {
            g_setenv(name.c_str(), value->c_str(), TRUE);
        } else {
            g_unsetenv(name.c_str());
        }
    }
    // Runs even when an assertion has ended the test early, so later tests do not inherit the
    // changes. A saved empty optional means the variable did not exist and is removed again.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                g_setenv(name.c_str(), value->c_str(), TRUE);
            } else {
                g_unsetenv(name.c_str());
            }
        }
    }

    // Turns "name=value" entries into a map, split at the first equals sign. A failed insert means
    // the same name came twice, which would leave it unclear which value a program sees.
    static std::map<std::string, std::string> as_map(const Environment& environment) {
        std::map<std::string, std::string> variables;
        for (const auto& entry : environment) {
            const auto equals = entry.find('=');
            EXPECT_TRUE(variables.emplace(entry.substr(0, equals), entry.substr(equals + 1)).second)
                << "twice: " << entry;
        }
        return variables;
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ProcessEnvironment, LaunchedProgramsGetTheStateTheStartHookNoted) {
    using Value = std::optional<std::string>;
    // An ORIGINAL note carries the value to put back, and an UNSET note says the variable must be
    // absent. An ORIGINAL note with empty text gives a variable that is set but empty, which is
    // not the same as absent. The row without a note keeps its present value.
    struct Case {
        std::string name;
        Value now; // as the start hook left it for this program
        std::string note_name;
        std::string note_value;
        Value launched; // what a launched program must get
    };
    const std::vector<Case> cases{
        {"ASSISTANT_TEST_THEME", "Adwaita:dark", "ASSISTANT_ORIGINAL_ASSISTANT_TEST_THEME",
         "Yaru-dark", "Yaru-dark"},
        {"ASSISTANT_TEST_BACKEND", "x11", "ASSISTANT_UNSET_ASSISTANT_TEST_BACKEND", "1",
         std::nullopt},
        {"ASSISTANT_TEST_EMPTY", "/image/usr/share:", "ASSISTANT_ORIGINAL_ASSISTANT_TEST_EMPTY", "",
         ""},
        {"ASSISTANT_TEST_EQUALS", "x", "ASSISTANT_ORIGINAL_ASSISTANT_TEST_EQUALS", "a=b=c",
         "a=b=c"},
        // Removed by the program after the hook ran: still goes back as the user had it.
        {"ASSISTANT_TEST_GONE", std::nullopt, "ASSISTANT_ORIGINAL_ASSISTANT_TEST_GONE", "/mine",
         "/mine"},
        {"ASSISTANT_TEST_UNTOUCHED", "kept", "", "", "kept"},
    };
    for (const auto& c : cases) {
        set(c.name, c.now);
        // The untouched row has no note to set.
        if (!c.note_name.empty()) {
            set(c.note_name, c.note_value);
        }
    }
    set("ASSISTANT_ORIGINAL_", "no name"); // malformed notes are dropped, and change nothing
    set("ASSISTANT_UNSET_", "1");

    // Taken after all variables and notes are in place, so one call covers every row and the
    // malformed notes together.
    const auto launched = as_map(launch_environment());
    for (const auto& c : cases) {
        const auto found = launched.find(c.name);
        if (c.launched) {
            ASSERT_NE(found, launched.end()) << c.name;
            EXPECT_EQ(found->second, *c.launched) << c.name;
        } else {
            EXPECT_EQ(found, launched.end()) << c.name << "=" << found->second;
        }
    }
    // Looks at the whole environment, so the two malformed notes must be gone as well.
    for (const auto& [name, value] : launched) {
        EXPECT_FALSE(name.starts_with("ASSISTANT_ORIGINAL_") ||
                     name.starts_with("ASSISTANT_UNSET_"))
            << "a note reached the launched program: " << name;
    }
}

TEST_F(ProcessEnvironment, WithoutNotesTheEnvironmentPassesUnchanged) {
    set("ASSISTANT_TEST_PLAIN", "value with = and spaces");
    // Returns a copy of the environment that the caller has to free; the strings are copied into
    // the vector before that.
    gchar** items = g_get_environ();
    Environment expected;
    for (gchar** item = items; *item != nullptr; ++item) {
        expected.emplace_back(*item);
    }
    g_strfreev(items);
    // Compares whole entries and their order. It holds only if the test process was itself started
    // without any notes, since those would be dropped.
    EXPECT_EQ(launch_environment(), expected);
}

} // namespace
} // namespace opener
