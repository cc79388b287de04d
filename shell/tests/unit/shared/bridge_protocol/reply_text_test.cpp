// The reply the page side reads: the call's value or error as text, or bare bytes.

#include "bridge_protocol/reply_text.hpp"
#include "shell/gobject.hpp"
#include "shell/json_text.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(ReplyText, CarriesTheValueOrError) {
    struct Case {
        shell::Reply reply;
        json expected;
    };
    for (const Case& c : {
             Case{{true, "Hello, \"Ada\"\n", {}}, {{"ok", true}, {"value", "Hello, \"Ada\"\n"}}},
             Case{{true, nullptr, {}}, {{"ok", true}, {"value", nullptr}}},
             Case{{false, nullptr, "Command x not found"},
                  {{"ok", false}, {"error", "Command x not found"}}},
         }) {
        EXPECT_EQ(json::parse(shell::reply_text(c.reply)), c.expected) << c.expected;
    }
}

TEST(ReplyText, IsAsciiWhateverTheValueHolds) {
    // Invalid UTF-8 is replaced rather than thrown over; the rest is escaped.
    const std::string text = shell::reply_text({true, "\u00e9\u2028 \xff", {}});
    for (unsigned char c : text) {
        EXPECT_LT(c, 0x80) << text;
    }
    EXPECT_EQ(json::parse(text)["value"], "\u00e9\u2028 \ufffd");
}

TEST(ReplyText, WritesStringsAsTheJsonWriterDoesLongOrShort) {
    const std::string run(70000, 'a');
    for (const std::string& text : {
             std::string(),
             run,
             run + "\u00e9" + run,
             "\"" + run + "\\\n\x01" + run,
             run + "\xff" + run,
             run + "\xe2\x82" + run,
             "\xf0\x9f\x98\x80" + run + "\x7f",
             std::string("a\0b", 3),
         }) {
        const json value = {{"text", text}, {"list", {text, 1, nullptr}}, {text, 2.5}};
        for (const shell::Reply& reply :
             {shell::Reply{true, text, {}}, shell::Reply{true, value, {}},
              shell::Reply{false, nullptr, text}}) {
            const std::string expected =
                "{\"ok\":" + std::string(reply.ok ? "true,\"value\":" : "false,\"error\":") +
                shell::json_text(reply.ok ? reply.value : json(reply.error)) + "}";
            EXPECT_EQ(shell::reply_text(reply), expected) << text.substr(0, 80);
        }
    }
}

TEST(ReplyParameters, RawBytesGoBareAndEverythingElseAsText) {
    for (const shell::Bytes& bytes : {shell::Bytes{}, shell::Bytes{0}, shell::Bytes(70000, 0xab)}) {
        shell::GVariant_ptr sent(
            g_variant_ref_sink(shell::reply_parameters({true, json::binary(bytes), {}})));
        ASSERT_TRUE(g_variant_is_of_type(sent.get(), G_VARIANT_TYPE_BYTESTRING));
        gsize size = 0;
        const auto* data =
            static_cast<const std::uint8_t*>(g_variant_get_fixed_array(sent.get(), &size, 1));
        EXPECT_EQ(shell::Bytes(data, data + size), bytes);
    }
    for (const shell::Reply& reply :
         {shell::Reply{true, "text", {}}, shell::Reply{false, json::binary({1}), "refused"}}) {
        shell::GVariant_ptr sent(g_variant_ref_sink(shell::reply_parameters(reply)));
        ASSERT_TRUE(g_variant_is_of_type(sent.get(), G_VARIANT_TYPE_STRING));
        EXPECT_EQ(g_variant_get_string(sent.get(), nullptr), shell::reply_text(reply));
    }
}

TEST(ReplyParameters, LongStringAnswersGoAsTheirOwnUtf8) {
    const std::string run(5000, 'a');
    for (const std::string& text : {run, run + "\u00e9\"\n" + run}) {
        shell::GVariant_ptr sent(g_variant_ref_sink(shell::reply_parameters({true, text, {}})));
        ASSERT_TRUE(g_variant_is_of_type(sent.get(), G_VARIANT_TYPE("(ay)")));
        shell::GVariant_ptr member(g_variant_get_child_value(sent.get(), 0));
        gsize size = 0;
        const auto* data =
            static_cast<const char*>(g_variant_get_fixed_array(member.get(), &size, 1));
        EXPECT_EQ(std::string(data, size), text);
    }
    // Short ones, invalid UTF-8, NULs and strings inside other values stay reply text.
    for (const shell::Reply& reply :
         {shell::Reply{true, "short", {}}, shell::Reply{true, run + "\xff", {}},
          shell::Reply{true, run + std::string("\0", 1), {}},
          shell::Reply{true, run + "\u00e9" + std::string("\0", 1), {}},
          shell::Reply{true, json::array({run}), {}}, shell::Reply{false, nullptr, run}}) {
        shell::GVariant_ptr sent(g_variant_ref_sink(shell::reply_parameters(reply)));
        ASSERT_TRUE(g_variant_is_of_type(sent.get(), G_VARIANT_TYPE_STRING));
        EXPECT_EQ(g_variant_get_string(sent.get(), nullptr), shell::reply_text(reply));
    }
}

} // namespace
