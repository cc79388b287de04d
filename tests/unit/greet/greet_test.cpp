// The program's own command, as the bridge hands it calls.

#include "greet.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Both halves are kept because a handler can claim a command and still not reply; an empty reply
// shows that case.
struct Answer {
    bool handled = false;
    std::optional<shell::Reply> reply;
};

// Runs one command through the handler as the bridge would. The resolver writes into the local
// answer by reference, so the reply counts only if the handler gives it before it returns.
Answer call(std::string command, shell::Payload payload) {
    Answer answer;
    shell::Invocation invocation{std::move(command),
                                 std::move(payload),
                                 {},
                                 shell::Resolver([&](shell::Reply r) { answer.reply = r; })};
    answer.handled = assistant::greet_handler(invocation);
    // Returning false while also replying would contradict itself, so every unhandled call made
    // through this helper is checked for it.
    if (!answer.handled) {
        EXPECT_FALSE(invocation.resolver.answered()) << "an unknown command must stay untouched";
    }
    return answer;
}

// The common start of every failing row's text. A row spells out only the part that differs, while
// the comparison still covers the whole message.
const std::string wrapper = "invalid args `name` for command `greet`: ";

// One row of the table. The ok flag also decides which side of the reply the text is held against:
// the value when true, the error when false.
struct Case {
    const char* what;
    shell::Payload payload;
    bool ok;
    std::string text; // the greeting, or the error
};

class Greet : public ::testing::TestWithParam<Case> {};

TEST_P(Greet, AnswersWithTheGreetingOrTheExactError) {
    const Case& c = GetParam();
    Answer answer = call("greet", c.payload);
    ASSERT_TRUE(answer.handled);
    // Has to stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(answer.reply);
    EXPECT_EQ(answer.reply->ok, c.ok);
    if (c.ok) {
        // Compared as JSON, so the value must be a JSON string with exactly this text.
        EXPECT_EQ(answer.reply->value, nlohmann::json(c.text));
    } else {
        EXPECT_EQ(answer.reply->error, c.text);
    }
}

using nlohmann::json;
// Success depends only on name being a string: an empty one is greeted, markup and line breaks
// come back as typed, and extra members are ignored. An array or null payload counts as a missing
// key, while raw bytes get their own message. The huge float is parsed from 1e21 and must be
// printed without an exponent, as a 1 followed by 21 zeros.
INSTANTIATE_TEST_SUITE_P(
    Calls, Greet,
    ::testing::Values(
        Case{"plain", json{{"name", "Ada"}}, true, "Hello, Ada! You've been greeted from C++!"},
        Case{"empty", json{{"name", ""}}, true, "Hello, ! You've been greeted from C++!"},
        Case{"unchanged", json{{"name", "<b>\"O'Neil\"</b>\n  "}}, true,
             "Hello, <b>\"O'Neil\"</b>\n  ! You've been greeted from C++!"},
        Case{"extra members", json{{"name", "Bo"}, {"age", 3}}, true,
             "Hello, Bo! You've been greeted from C++!"},
        Case{"no name", json::object(), false, wrapper + "command greet missing required key name"},
        Case{"not an object", json::array({"Ada"}), false,
             wrapper + "command greet missing required key name"},
        Case{"null payload", json(nullptr), false,
             wrapper + "command greet missing required key name"},
        Case{"bytes", shell::Bytes{1, 2, 3}, false,
             wrapper + "command greet expected a value for key name but the IPC call used a bytes "
                       "payload"},
        Case{"null", json{{"name", nullptr}}, false,
             wrapper + "invalid type: null, expected a borrowed string"},
        Case{"integer", json{{"name", 42}}, false,
             wrapper + "invalid type: integer `42`, expected a borrowed string"},
        Case{"negative integer", json{{"name", -7}}, false,
             wrapper + "invalid type: integer `-7`, expected a borrowed string"},
        Case{"float", json{{"name", 1.5}}, false,
             wrapper + "invalid type: floating point `1.5`, expected a borrowed string"},
        Case{"huge float", json::parse(R"({"name": 1e21})"), false,
             wrapper + "invalid type: floating point `1000000000000000000000`, expected a borrowed "
                       "string"},
        Case{"boolean", json{{"name", true}}, false,
             wrapper + "invalid type: boolean `true`, expected a borrowed string"},
        Case{"array", json{{"name", json::array()}}, false,
             wrapper + "invalid type: sequence, expected a borrowed string"},
        Case{"object", json{{"name", json::object()}}, false,
             wrapper + "invalid type: map, expected a borrowed string"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            // Test names may hold only letters, digits and underscores, so "no name" becomes
            // no_name. The cast matters because isalnum is undefined for negative char values. Two
            // rows must not end up with the same name.
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The payload is a valid one, so only the command name can cause the refusal. The names differ by
// case, a trailing space, extra letters or being empty, which rules out loose or prefix matching.
TEST(GreetCommandName, OnlyTheExactNameIsHandled) {
    for (const char* other : {"Greet", "GREET", "greet ", "greeting", ""}) {
        EXPECT_FALSE(call(other, nlohmann::json{{"name", "Ada"}}).handled) << other;
    }
}

} // namespace
