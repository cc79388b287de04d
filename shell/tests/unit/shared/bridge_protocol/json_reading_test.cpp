// The quick reader agrees with nlohmann's on every text, long strings or not.

#include "bridge_protocol/json_reading.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ReadJson, AgreesWithTheJsonReaderOnLongAndShortStrings) {
    const std::string run(5000, 'a');
    const std::string cases[] = {
        R"({"id":1,"cmd":"greet","args":{"name":")" + run + R"("}})",
        R"({")" + run + R"(":")" + run + R"(","b":"x",")" + run + R"(b":[1,")" + run + R"("]})",
        R"([")" + run + "\u00e9\U0001F600" + run + R"("])",
        R"([")" + run + "\xff" + R"("])",     // invalid UTF-8: refused
        R"([")" + run + "\xe2\x82" + R"("])", // a cut character: refused
        R"([")" + run + "\x01" + R"("])",     // a control character: refused
        R"([")" + run + R"(\"\\\n\u00e9"])",  // escapes: read by the reader itself
        R"([")" + run + R"("] trailing)",     // not JSON after the string
        R"([")" + run + R"(",])",
        R"([")" + run, // unterminated
        R"(")" + run + R"(")",
        "[\"short\", 1, 2.5, -3, true, null]",
    };
    for (const std::string& text : cases) {
        const nlohmann::json expected = nlohmann::json::parse(text, nullptr, false);
        const nlohmann::json got = shell::read_json(text);
        EXPECT_EQ(got.is_discarded(), expected.is_discarded()) << text.substr(0, 40);
        if (!expected.is_discarded()) {
            EXPECT_EQ(got, expected) << text.substr(0, 40);
        }
    }
}

TEST(ReadJson, RefusesNestingDeeperThanItsBoundBeforeReading) {
    const std::string run(5000, 'a');
    struct Case {
        std::string text;
        bool deeper;
    };
    for (const Case& c : {
             Case{"[[[1]]]", false},
             Case{"[[[[1]]]]", true},
             Case{"[[[[", true}, // not JSON, but found deeper before it is read
             Case{R"([[["[[[[", "\"[[[[", ")" + run + R"([[[["]]])", false},
             Case{R"({"a":{"b":[")" + run + R"("]}})", false},
             Case{R"({"a":{"b":{"c":[")" + run + R"("]}}})", true},
         }) {
        const auto got = shell::read_json(c.text, 3);
        EXPECT_EQ(!got.has_value(), c.deeper) << c.text.substr(0, 40);
        if (got) {
            EXPECT_EQ(*got, nlohmann::json::parse(c.text, nullptr, false)) << c.text.substr(0, 40);
        }
    }
}

} // namespace
