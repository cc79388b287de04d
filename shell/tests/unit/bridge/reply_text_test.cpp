// The reply text the page side reads: the call's id, and its value, bytes or error.

#include "bridge/reply_text.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(ReplyText, CarriesTheIdAndTheValueBytesOrError) {
    struct Case {
        json id;
        shell::Reply reply;
        json expected;
    };
    for (const Case& c : {
             Case{7,
                  {true, "Hello, \"Ada\"\n", {}},
                  {{"id", 7}, {"ok", true}, {"value", "Hello, \"Ada\"\n"}}},
             Case{"a", {true, nullptr, {}}, {{"id", "a"}, {"ok", true}, {"value", nullptr}}},
             Case{nullptr,
                  {false, nullptr, "Command x not found"},
                  {{"id", nullptr}, {"ok", false}, {"error", "Command x not found"}}},
             Case{2,
                  {true, json::binary({'h', 'i'}), {}},
                  {{"id", 2}, {"ok", true}, {"bytes", "aGk="}}},
         }) {
        EXPECT_EQ(json::parse(shell::reply_text(c.id, c.reply)), c.expected) << c.expected;
    }
}

TEST(ReplyText, IsAsciiWhateverTheValueHolds) {
    // Invalid UTF-8 is replaced rather than thrown over; the rest is escaped.
    const std::string text = shell::reply_text(1, {true, "\u00e9\u2028 \xff", {}});
    for (unsigned char c : text) {
        EXPECT_LT(c, 0x80) << text;
    }
    EXPECT_EQ(json::parse(text)["value"], "\u00e9\u2028 \ufffd");
}

} // namespace
