// Reading a call's text: what the page gets back for each kind of bad text, and its id.

#include "bridge/call_decoding.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(DecodeCall, ReadsTheCommandAndItsArgumentsOrBytes) {
    auto decoded = shell::decode_call(R"({"id":7,"cmd":"greet","args":{"name":"Ada"}})");
    EXPECT_EQ(decoded.id, 7);
    ASSERT_TRUE(decoded.call);
    EXPECT_EQ(decoded.call.value().command, "greet");
    EXPECT_EQ(std::get<json>(decoded.call.value().payload), (json{{"name", "Ada"}}));

    // An id may be text as well as a number and comes back in the same JSON type. The Base64 text
    // aGk= stands for the two bytes 0x68 0x69, "hi".
    decoded = shell::decode_call(R"({"id":"a","cmd":"x","bytes":"aGk="})");
    EXPECT_EQ(decoded.id, "a");
    ASSERT_TRUE(decoded.call);
    EXPECT_EQ(std::get<shell::Bytes>(decoded.call.value().payload), (shell::Bytes{'h', 'i'}));
}

TEST(DecodeCall, RefusalsKeepThePagesIdWhereItCanBeRead) {
    // 200 brackets opened and closed again: well-formed JSON, so depth is the only reason to
    // refuse it.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Already as long as the limit by itself, so the JSON put around it takes the text past the
    // limit.
    const std::string huge(shell::largest_call, 'x');
    struct Case {
        std::string text;
        json id;
        std::string error;
    };
    // The id must survive even when the text is too large or too deep, since the page needs it to
    // match the refusal to its call. Where the text has no readable id, null is expected instead.
    for (const Case& c : {
             Case{"garbage", nullptr, "malformed command call: expected JSON text"},
             Case{"[1,2]", nullptr, "malformed command call: expected an object"},
             Case{R"({"id":3})", 3, "malformed command call: the command name must be a string"},
             Case{R"({"id":4,"cmd":"x","bytes":"!!"})", 4,
                  "malformed command call: the byte payload must be Base64 text"},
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
    // The frame ends in a quote and two braces, so three characters from the end lies between the
    // quotes of the empty name. The frame is 41 characters long, and the filler is the limit less
    // 41, which makes the text exactly as long as the limit: that length is still accepted.
    text.insert(text.size() - 3, std::string(shell::largest_call - frame.size(), 'n'));
    ASSERT_EQ(text.size(), shell::largest_call);
    EXPECT_TRUE(shell::decode_call(text).call);
}

} // namespace
