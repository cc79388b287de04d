// Reading a call's text and bytes: what the page gets back for each kind of bad call, and its
// id.

#include "bridge_protocol/call_decoding.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(DecodeCall, ReadsTheCommandAndItsArguments) {
    auto decoded = shell::decode_call(R"({"id":7,"cmd":"greet","args":{"name":"Ada"}})");
    EXPECT_EQ(decoded.id, 7);
    ASSERT_TRUE(decoded.call);
    EXPECT_EQ(decoded.call.value().command, "greet");
    EXPECT_EQ(std::get<json>(decoded.call.value().payload), (json{{"name", "Ada"}}));
}

TEST(DecodeCall, CarriesRawBytesUpToTheLimitAndRefusesOneMore) {
    const std::string text = R"({"id":"a","cmd":"x"})";
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, shell::largest_call}) {
        shell::Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        }
        const auto decoded = shell::decode_call(text, bytes);
        EXPECT_EQ(decoded.id, "a");
        ASSERT_TRUE(decoded.call) << size;
        EXPECT_EQ(decoded.call.value().command, "x");
        EXPECT_EQ(std::get<shell::Bytes>(decoded.call.value().payload), bytes) << size;
    }
    // The bytes stand for the arguments, whatever the text says besides.
    const shell::Bytes one{0};
    const auto with_args = shell::decode_call(R"({"id":1,"cmd":"x","args":{"a":1}})", one);
    ASSERT_TRUE(with_args.call);
    EXPECT_EQ(std::get<shell::Bytes>(with_args.call.value().payload), one);

    const shell::Bytes over(shell::largest_call + 1);
    const auto refused = shell::decode_call(text, over);
    EXPECT_EQ(refused.id, "a");
    ASSERT_FALSE(refused.call);
    EXPECT_EQ(refused.call.error(), "command call too large: more than 16 MiB of bytes");
    // A text that is no call is refused as such, bytes or not.
    const auto garbage = shell::decode_call("garbage", one);
    ASSERT_FALSE(garbage.call);
    EXPECT_EQ(garbage.call.error(), "malformed command call: expected JSON text");
}

TEST(DecodeCall, RefusalsKeepThePagesIdWhereItCanBeRead) {
    const std::string lone_surrogate =
        "malformed command call: a string holds a lone surrogate, which is not text";
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string huge(shell::largest_call, 'x');
    struct Case {
        std::string text;
        json id;
        std::string error;
    };
    for (const Case& c : {
             Case{"garbage", nullptr, "malformed command call: expected JSON text"},
             Case{"[1,2]", nullptr, "malformed command call: expected an object"},
             // A lone half of a pair, high or low, is named as the cause; a whole pair and
             // an escaped backslash before "ud800" are text.
             Case{R"({"id":7,"cmd":"x","args":"a\ud800"})", 7, lone_surrogate},
             Case{R"({"id":8,"cmd":"x","args":"\udc00\ud800"})", 8, lone_surrogate},
             Case{R"({"id":9,"cmd":"x","args":"\ud83d\ude00\ud800x"})", 9, lone_surrogate},
             Case{R"({"id":10,"cmd":"x","args":"\\ud800",})", nullptr,
                  "malformed command call: expected JSON text"},
             Case{R"({"id":3})", 3, "malformed command call: the command name must be a string"},
             Case{R"({"id":5,"cmd":"x","args":)" + deep + "}", 5,
                  "malformed command call: nested too deeply"},
             Case{R"({"id":6,"cmd":"x","args":")" + huge + "\"}", 6,
                  "command call too large: more than 16 MiB of text"},
             Case{R"({"cmd":"x","args":")" + huge + "\"}", nullptr,
                  "command call too large: more than 16 MiB of text"},
         }) {
        const auto decoded = shell::decode_call(c.text);
        ASSERT_FALSE(decoded.call) << c.error;
        EXPECT_EQ(decoded.call.error(), c.error);
        EXPECT_EQ(decoded.id, c.id) << c.error;
    }
}

TEST(DecodeCall, TheLargestCallIsStillRead) {
    const std::string frame = R"({"id":1,"cmd":"greet","args":{"name":""}})";
    std::string text = frame;
    text.insert(text.size() - 3, std::string(shell::largest_call - frame.size(), 'n'));
    ASSERT_EQ(text.size(), shell::largest_call);
    EXPECT_TRUE(shell::decode_call(text).call);
}

} // namespace
