// The quick reader agrees with nlohmann's on every text, long strings or not.

#include "bridge/json_reading.hpp"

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

} // namespace
