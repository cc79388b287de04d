// Reading a call's text and bytes: what the page gets back for each kind of bad call.

#include "bridge_protocol/call_decoding.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(DecodeCall, ReadsTheCommandAndItsArguments) {
    auto decoded = shell::decode_call(R"({"cmd":"greet","args":{"name":"Ada"}})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().command, "greet");
    EXPECT_EQ(std::get<json>(decoded.value().payload), (json{{"name", "Ada"}}));
}

TEST(DecodeCall, CarriesRawBytesUpToTheLimitAndRefusesOneMore) {
    const std::string text = R"({"cmd":"x"})";
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, shell::largest_call}) {
        shell::Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        }
        const auto decoded = shell::decode_call(text, bytes);
        ASSERT_TRUE(decoded) << size;
        EXPECT_EQ(decoded.value().command, "x");
        EXPECT_EQ(std::get<shell::Bytes>(decoded.value().payload), bytes) << size;
    }
    // The bytes stand for the arguments, whatever the text says besides.
    const shell::Bytes one{0};
    const auto with_args = shell::decode_call(R"({"cmd":"x","args":{"a":1}})", one);
    ASSERT_TRUE(with_args);
    EXPECT_EQ(std::get<shell::Bytes>(with_args.value().payload), one);

    const shell::Bytes over(shell::largest_call + 1);
    const auto refused = shell::decode_call(text, over);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "command call too large: more than 16 MiB of bytes");
    // A text that is no call is refused as such, bytes or not.
    const auto garbage = shell::decode_call("garbage", one);
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error(), "malformed command call: expected JSON text");
}

TEST(DecodeCall, RefusalsSayWhatIsWrong) {
    const std::string lone_surrogate =
        "malformed command call: a string holds a lone surrogate, which is not text";
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string huge(shell::largest_call, 'x');
    struct Case {
        std::string text;
        std::string error;
    };
    for (const Case& c : {
             Case{"garbage", "malformed command call: expected JSON text"},
             Case{"[1,2]", "malformed command call: expected an object"},
             // A lone half of a pair, high or low, is named as the cause; a whole pair and
             // an escaped backslash before "ud800" are text.
             Case{R"({"cmd":"x","args":"a\ud800"})", lone_surrogate},
             Case{R"({"cmd":"x","args":"\udc00\ud800"})", lone_surrogate},
             Case{R"({"cmd":"x","args":"\ud83d\ude00\ud800x"})", lone_surrogate},
             Case{R"({"cmd":"x","args":"\\ud800",})", "malformed command call: expected JSON text"},
             Case{R"({"args":{}})", "malformed command call: the command name must be a string"},
             Case{R"({"cmd":"x","args":)" + deep + "}",
                  "malformed command call: nested too deeply"},
             Case{R"({"cmd":"x","args":")" + huge + "\"}",
                  "command call too large: more than 16 MiB of text"},
         }) {
        const auto decoded = shell::decode_call(c.text);
        ASSERT_FALSE(decoded) << c.error;
        EXPECT_EQ(decoded.error(), c.error);
    }
}

TEST(DecodeCall, TheLargestCallIsStillRead) {
    const std::string frame = R"({"cmd":"greet","args":{"name":""}})";
    std::string text = frame;
    text.insert(text.size() - 3, std::string(shell::largest_call - frame.size(), 'n'));
    ASSERT_EQ(text.size(), shell::largest_call);
    EXPECT_TRUE(shell::decode_call(text));
}

} // namespace
