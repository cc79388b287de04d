// Content types: SVG by name, then the sniffer, then the extension table.

#include "assets/content_type.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace {

using assets_test::bytes_of;

TEST(BuiltinContentType, FollowsNameThenBytesThenExtension) {
    const std::string text = "plain words with no magic";
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string binary("\x01\x02\x03\xfe\xff\x00\x10", 7);
    struct Case {
        std::string path;
        std::string bytes;
        std::string type;
    };
    const std::vector<Case> cases = {
        // An SVG is an SVG by name, whatever it holds.
        {"assets/logo.svg", png, "image/svg+xml"},
        {"logo.svg", text, "image/svg+xml"},
        // Recognised bytes win over the name.
        {"picture.txt", png, "image/png"},
        {"notes.css", "<!DOCTYPE html><html></html>", "text/html"},
        {"doc.txt", "{\\rtf1\\ansi hello}", "application/rtf"},
        {"run", "#!/bin/sh\necho hi\n", "application/x-shellscript"},
        {"feed.txt", "<?xml version=\"1.0\"?><a/>", "application/xml"},
        // Plain text, unknown binary and no bytes at all are not a recognition; nor are text
        // kinds guessed from a leading comment or word.
        {"app.css", "/* layout */ body {}", "text/css"},
        {"app.js", "// entry\nimport x from './x.js';", "text/javascript"},
        {"lib.js", "function f() {}", "text/javascript"},
        {"binary.css", binary, "text/css"},
        {"empty.js", "", "text/javascript"},
        // The extension table, compared case-sensitively.
        {"a.css", text, "text/css"},
        {"a.less", text, "text/css"},
        {"a.sass", text, "text/css"},
        {"a.styl", text, "text/css"},
        {"a.csv", text, "text/csv"},
        {"a.html", text, "text/html"},
        {"a.ico", text, "image/vnd.microsoft.icon"},
        {"a.js", text, "text/javascript"},
        {"a.mjs", text, "text/javascript"},
        {"a.json", "{\"a\": 1}", "application/json"},
        {"a.jsonld", text, "application/ld+json"},
        {"a.mp4", text, "video/mp4"},
        {"a.bin", text, "application/octet-stream"},
        {"a.rtf", text, "application/rtf"},
        {"a.txt", text, "text/plain"},
        {"A.CSS", text, "text/html"},
        {"a.wasm", text, "text/html"},
        {"css", text, "text/css"},
        {"v1.2/readme", text, "text/html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::builtin_content_type(c.path, bytes_of(c.bytes)), c.type) << c.path;
    }
}

} // namespace
