/*
 * Checks how the opener's commands judge a request before anything is launched. The fixture
 * supplies a scope and an open callback that only records, so a test can see both the reply and
 * whether the launch step was reached. Most tests call run_command and get the result directly;
 * the dispatch test goes through a resolver and waits for the reply. The order under test is scope
 * entries first, then arguments, then permission, then the launch, whose error becomes the reply.
 * The last test looks at the module's name and its page scripts.
 */
#include "commands.hpp"
#include "opener/link_opener.hpp"
#include "test_support.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace opener {
namespace {

using nlohmann::json;
using shell::access::Scope;
using testing::ReplyCatcher;
using testing::TempDir;

// One call of the open callback, with the address exactly as the command passed it on.
struct Opened {
    std::string address;
    std::optional<std::string> with;
};

// A context with the program's scope whose opener records instead of launching.
struct Fixture {
    // Grows for the life of the fixture, so later checks in a test count earlier launches too.
    std::vector<Opened> opened;
    // What the open callback returns. It starts as success; a test assigns an error to play a
    // failed launch.
    shell::Result<void> outcome;
    CommandContext context;

    explicit Fixture(std::optional<Scope> module_scope = program_scope()) {
        context.module_scope = std::move(module_scope);
        context.app_identifier = "com.zelnorix.assistant";
        // Captures this, so a Fixture must not be copied or moved: the copied callback would still
        // write into the old object.
        context.open = [this](const std::string& address, const std::optional<std::string>& with) {
            opened.push_back({address, with});
            return outcome;
        };
    }

    // Allows four kinds of address and names no program to open them with, so a request with a
    // "with" value is refused under this scope. The second list stays empty.
    static Scope program_scope() {
        return {{json{{"url", "mailto:*"}}, json{{"url", "tel:*"}}, json{{"url", "http://*"}},
                 json{{"url", "https://*"}}},
                {}};
    }

    // Returns the result itself, so tests using it need no waiting.
    shell::Result<json> run(std::string_view command, shell::Payload payload) {
        return run_command(command, payload, context);
    }
};

// On success there is no error to read, so a marker is returned that matches no expected message;
// the comparison then fails with readable text.
std::string error_of(const shell::Result<json>& reply) {
    return reply ? "(ok)" : reply.error();
}

TEST(OpenerCommands, OpenUrlLaunchesAnAllowedAddressAndRepliesNull) {
    Fixture f;
    // The unknown member is ignored, and the space must reach the opener as it is, not as %20.
    auto reply = f.run("open_url", json{{"url", "https://example.com/a b"}, {"extra", 1}});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_TRUE(reply.value().is_null());
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].address, "https://example.com/a b");
    EXPECT_FALSE(f.opened[0].with.has_value());

    // A null "with" is the same as none.
    EXPECT_TRUE(f.run("open_url", json{{"url", "tel:123"}, {"with", nullptr}}));
    EXPECT_EQ(f.opened.size(), 2u);
}

TEST(OpenerCommands, OpenUrlRefusalsAndLaunchFailuresAreTheReply) {
    Fixture f;
    EXPECT_EQ(error_of(f.run("open_url", json{{"url", "file:///etc/passwd"}})),
              "Not allowed to open url file:///etc/passwd");
    // The address alone is allowed, as the last call of this test shows, so it is the named
    // program that gets this refused. The message then names both.
    EXPECT_EQ(error_of(f.run("open_url", json{{"url", "https://a.example"}, {"with", "sh"}})),
              "Not allowed to open url https://a.example with sh");
    // Refused requests must never get as far as the open callback.
    EXPECT_TRUE(f.opened.empty());

    // The address now passes the scope, so the callback runs and its error text must come back
    // unchanged.
    f.outcome = shell::Error{"No such file or directory"};
    EXPECT_EQ(error_of(f.run("open_url", json{{"url", "https://a.example"}})),
              "No such file or directory");
}

TEST(OpenerCommands, ArgumentErrorsNameTheKeyAndTheCommand) {
    Fixture f;
    struct Case {
        std::string command;
        shell::Payload payload;
        std::string error;
    };
    const std::vector<Case> cases{
        {"open_url", json::object(),
         "invalid args `url` for command `open_url`: command open_url missing required key url"},
        {"open_url", json::array({"https://a.example"}),
         "invalid args `url` for command `open_url`: command open_url missing required key url"},
        {"open_url", shell::Bytes{1, 2, 3},
         "invalid args `url` for command `open_url`: command open_url expected a value for key "
         "url but the IPC call used a bytes payload"},
        {"open_url", json{{"url", 5}},
         "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a "
         "string"},
        {"open_url", json{{"url", nullptr}},
         "invalid args `url` for command `open_url`: invalid type: null, expected a string"},
        {"open_url", json{{"url", "https://a.example"}, {"with", true}},
         "invalid args `with` for command `open_url`: invalid type: boolean `true`, expected a "
         "string"},
        {"open_path", json{{"path", 1.5}},
         "invalid args `path` for command `open_path`: invalid type: floating point `1.5`, "
         "expected a string"},
        {"reveal_item_in_dir", json{{"paths", "/tmp"}},
         "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string \"/tmp\", "
         "expected a sequence"},
        {"reveal_item_in_dir", json{{"paths", {"/tmp", json::object()}}},
         "invalid args `paths` for command `reveal_item_in_dir`: invalid type: map, expected a "
         "string"},
        {"reveal_item_in_dir", json::object(),
         "invalid args `paths` for command `reveal_item_in_dir`: command reveal_item_in_dir "
         "missing required key paths"},
        // A NUL would cut what reaches the system short of what the page asked for.
        {"open_url", json{{"url", std::string("https://a.example/\0.evil", 24)}},
         "invalid args `url` for command `open_url`: the text cannot contain NUL characters"},
        {"open_url", json{{"url", "https://a.example"}, {"with", std::string("x\0y", 3)}},
         "invalid args `with` for command `open_url`: the text cannot contain NUL characters"},
        {"reveal_item_in_dir", json{{"paths", {std::string("/tmp\0/etc", 9)}}},
         "invalid args `paths` for command `reveal_item_in_dir`: the text cannot contain NUL "
         "characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(f.run(c.command, c.payload)), c.error);
    }
    // One fixture serves all rows, so this covers the whole table, including rows whose url is
    // allowed but whose "with" is bad.
    EXPECT_TRUE(f.opened.empty());
}

// The payload lacks url, which would give a missing key error if arguments were read first.
// Getting the scope error instead proves the order, and one bad entry is enough even though the
// entry before it is fine.
TEST(OpenerCommands, ABrokenScopeEntryFailsTheCallBeforeItsArguments) {
    Fixture f(Scope{{json{{"url", "https://*"}}, json{{"href", "x"}}}, {}});
    const auto reply = f.run("open_url", json::object());
    ASSERT_FALSE(reply);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the rest of the message is left open.
    EXPECT_EQ(reply.error().rfind("invalid opener scope entry {\"href\":\"x\"}", 0), 0)
        << reply.error();
}

TEST(OpenerCommands, OpenPathJudgesTheCanonicalFileAndOpensIt) {
    TempDir allowed;
    TempDir elsewhere;
    // The space, # and % would be changed or cut off if the path were treated as a URL on the way.
    testing::write_file(allowed / "a b#%.txt", "x");
    testing::write_file(elsewhere / "secret", "x");
    // The link lies inside the allowed directory but its target does not, so a check on the path
    // as written would wrongly let it through.
    ASSERT_EQ(symlink((elsewhere / "secret").c_str(), (allowed / "link").c_str()), 0);
    Fixture f(Scope{{json{{"path", allowed.path() + "/*"}}}, {}});

    // Asked for with "./" inside, but the opener must receive the resolved path without it.
    const auto reply = f.run("open_path", json{{"path", allowed / "./a b#%.txt"}});
    ASSERT_TRUE(reply) << reply.error();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].address, allowed / "a b#%.txt");

    // With the directories at /tmp/A and /tmp/B this gives /tmp/A/../B/secret, which starts like
    // an allowed path yet names a file outside. It relies on both temporary directories having the
    // same parent.
    const std::string escape =
        allowed / "../" + std::filesystem::path(elsewhere.path()).filename().string() + "/secret";
    // A missing file outside the scope gets the same refusal as an existing one, so the reply does
    // not reveal whether it exists. Only inside the allowed directory, checked next, is the
    // missing file reported as such.
    for (const std::string& refused : {allowed / "link", escape, elsewhere / "missing"}) {
        EXPECT_EQ(error_of(f.run("open_path", json{{"path", refused}})),
                  "Not allowed to open path " + refused);
    }
    EXPECT_EQ(error_of(f.run("open_path", json{{"path", allowed / "missing"}})),
              "No such file or directory");
    EXPECT_EQ(f.opened.size(), 1u);

    // The program's own entries are all addresses, so no path is ever allowed by them.
    Fixture program;
    EXPECT_EQ(error_of(program.run("open_path", json{{"path", allowed / "a b#%.txt"}})),
              "Not allowed to open path " + (allowed / "a b#%.txt"));
}

TEST(OpenerCommands, DispatchTakesOnlyItsOwnCommandsAndAnswersFromAWorker) {
    Fixture f;
    ReplyCatcher unknown;
    auto untouched = unknown.resolver();
    // False means the command belongs to someone else, so the resolver must stay unanswered and
    // usable.
    EXPECT_FALSE(dispatch("open_file", json::object(), f.context, untouched));
    EXPECT_FALSE(untouched.answered());

    ReplyCatcher refused;
    auto resolver = refused.resolver();
    // True says only that the command was taken; the refusal itself arrives through the resolver.
    ASSERT_TRUE(dispatch("open_url", json{{"url", "ftp://a.example"}}, f.context, resolver));
    // The reply can come after dispatch has returned, so it has to be waited for. The fixture must
    // outlive that wait, because its context and record may still be in use.
    const auto reply = refused.wait();
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->error, "Not allowed to open url ftp://a.example");

    ReplyCatcher opened;
    auto second = opened.resolver();
    ASSERT_TRUE(dispatch("open_url", json{{"url", "mailto:x@a.example"}}, f.context, second));
    const auto success = opened.wait();
    ASSERT_TRUE(success.has_value());
    EXPECT_TRUE(success->ok) << success->error;
    EXPECT_TRUE(success->value.is_null());
}

TEST(OpenerModule, RegistersAsOpenerWithItsClickScriptForTopFramesOnly) {
    const auto module = make_link_opener();
    EXPECT_EQ(module->name(), "opener");
    const auto scripts = module->page_scripts();
    // Must stop the test on a mismatch, since the lines below index the first script.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].top_frame_only);
    // The enclosing function keeps the script's own variables out of the page's global names.
    EXPECT_EQ(scripts[0].source.rfind("(function () {", 0), 0u);
    EXPECT_NE(scripts[0].source.find("plugin:opener|open_url"), std::string::npos);
    EXPECT_EQ(scripts[0].source.back(), '\n');
    EXPECT_NE(page_api_script().find("revealItemInDir"), std::string::npos);
}

} // namespace
} // namespace opener
