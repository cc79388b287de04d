/*
 * Checks how a command reads its arguments by key and how it words a refusal. A payload is either
 * JSON, built by args, or raw bytes; an Arguments object pairs it with a command name, and its
 * typed getters give a value or an error that names both the key and the command. The error texts
 * are compared in full in most places, so any change of wording has to be made here too.
 */
#include "shell/arguments.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

Payload args(const char* json) {
    return nlohmann::json::parse(json);
}

TEST(Arguments, WholeNumbersMustBeExactAndInRange) {
    // 3.0 passes because it has no fraction. The largest value taken is 2^53 - 1, the last whole
    // number up to which a double, and so a JavaScript number, is exact for every integer.
    const char* accepted[] = {R"({"n": 0})", R"({"n": 3})", R"({"n": 3.0})",
                              R"({"n": 9007199254740991})"};
    for (const char* text : accepted) {
        const Payload payload = args(text);
        EXPECT_TRUE(Arguments("close", payload).whole_number("n")) << text;
    }
    // 9007199254740992 is 2^53, one past the limit. The string "3" is refused as well, so text is
    // not converted to a number.
    const char* refused[] = {R"({"n": -1})",    R"({"n": 2.5})",
                             R"({"n": "3"})",   R"({"n": 9007199254740992})",
                             R"({"n": 1e300})", R"({"n": null})"};
    for (const char* text : refused) {
        const Payload payload = args(text);
        auto n = Arguments("close", payload).whole_number("n");
        ASSERT_FALSE(n) << text;
        EXPECT_EQ(n.error().rfind("invalid args `n` for command `close`: invalid type: ", 0), 0u)
            << n.error();
    }
}

TEST(Arguments, MissingAndMistypedValuesSayWhichKey) {
    // Each list mixes good elements with one bad one, and the error must quote the bad one: 1 in
    // "paths", and 256 in "bytes", where 0 and 255 are still valid.
    const Payload payload = args(R"({"path": 5, "paths": ["a", 1], "bytes": [0, 255, 256]})");
    const Arguments a("join", payload);
    EXPECT_EQ(a.text("missing").error(),
              "invalid args `missing` for command `join`: command join missing required key "
              "missing");
    EXPECT_EQ(a.text("path").error(),
              "invalid args `path` for command `join`: invalid type: integer `5`, expected a "
              "string");
    EXPECT_EQ(a.text_list("paths").error(),
              "invalid args `paths` for command `join`: invalid type: integer `1`, expected a "
              "string");
    EXPECT_EQ(a.byte_list("bytes").error(),
              "invalid args `bytes` for command `join`: invalid type: integer `256`, expected a "
              "byte value from 0 to 255");
    EXPECT_EQ(a.boolean("path").error(),
              "invalid args `path` for command `join`: invalid type: integer `5`, expected a "
              "boolean");
    // A missing boolean is reported as a null of the wrong type, unlike text, which reports a
    // missing required key.
    EXPECT_EQ(a.boolean("missing").error(),
              "invalid args `missing` for command `join`: invalid type: null, expected a "
              "boolean");
    const Payload flags = args(R"({"on": true, "off": false})");
    EXPECT_TRUE(Arguments("set", flags).boolean("on").value());
    EXPECT_FALSE(Arguments("set", flags).boolean("off").value());
    // Two layers are tested: the call succeeds, and the optional inside it is empty.
    EXPECT_TRUE(a.optional_text("missing"));
    EXPECT_FALSE(a.optional_text("missing").value());
    EXPECT_EQ(a.value("missing").value(), nullptr);
}

TEST(Arguments, RawBytesCarryNoNamedArguments) {
    const Payload payload = Bytes{1, 2, 3};
    const Arguments a("from_bytes", payload);
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(a.raw_bytes(), nullptr);
    EXPECT_EQ(*a.raw_bytes(), (Bytes{1, 2, 3}));
    auto path = a.text("path");
    ASSERT_FALSE(path);
    EXPECT_NE(path.error().find("the IPC call used a bytes payload"), std::string::npos);
}

} // namespace
} // namespace shell
