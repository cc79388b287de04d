// The serving rules over small fixture tables: fall-through, failure, headers, policy.

#include "assets/asset_path.hpp"
#include "assets/serve_builtin_asset.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace {

using assets_test::brotli;
using assets_test::bytes_of;
using assets_test::FixtureTable;
using assets_test::text_of;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Does double duty in these tests: it is the prefix cut from each URL to get the path, and the
// value expected in `Access-Control-Allow-Origin`.
constexpr std::string_view origin = "app://localhost";

// An entry that does not decode counts as absent, so the lookup moves on instead of failing.
// `/doc` goes on to `/doc.html`; `/broken.js` has no nearer key in this table and ends at
// `/index.html`.
TEST(ServeBuiltinAsset, ACorruptEntryFallsThroughToTheNextKey) {
    FixtureTable fixture;
    // `add_stored` skips the compression that `add` does, so this key is present in the table but
    // its bytes cannot be decoded.
    fixture.add_stored("/doc", bytes_of("not brotli"))
        .add("/doc.html", "<!doctype html><p>doc</p>")
        .add_stored("/broken.js", bytes_of("not brotli"))
        .add("/index.html", "<!doctype html><p>loading</p>");
    const auto table = fixture.build();

    const auto doc = shell::serve_builtin_asset(table, {}, "app://localhost/doc", origin);
    EXPECT_EQ(doc.status, 200);
    EXPECT_EQ(text_of(doc.body), "<!doctype html><p>doc</p>");
    EXPECT_EQ(doc.content_type, "text/html");

    // Typed from P and the bytes served, not from the key that was asked for.
    const auto script = shell::serve_builtin_asset(table, {}, "app://localhost/broken.js", origin);
    // Falling back to the loading page is an ordinary success, so a caller cannot tell from the
    // status that the script itself was not served.
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(text_of(script.body), "<!doctype html><p>loading</p>");
    EXPECT_EQ(script.content_type, "text/html");
}

// P is the path after cutting and decoding, as `AssetPath` below checks it. With no `/index.html`
// in the table there is nothing left to fall back to, and the body names P rather than the URL.
TEST(ServeBuiltinAsset, WithoutALoadingPageAMissingPathIsA500NamingP) {
    FixtureTable fixture;
    fixture.add("/app.js", "run()");
    const auto table = fixture.build();
    shell::SecuritySettings security;
    // Set only to show that it stays out of the failure response: the exact header list below has
    // no `X-Extra`.
    security.headers = {{"X-Extra", "1"}};

    // In the first URL the query goes first and then the trailing slash, leaving `nothing`. An
    // empty path becomes `index.html` before it is looked up. `%FF` decodes to a byte that is not
    // UTF-8, so the message carries U+FFFD (EF BF BD) followed by the `x`.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"app://localhost/nothing/?q", "asset not found: nothing"},
        {"app://localhost/", "asset not found: index.html"},
        {"app://localhost/%FFx", "asset not found: \xEF\xBF\xBDx"},
    };
    for (const auto& [url, body] : cases) {
        const auto response = shell::serve_builtin_asset(table, security, url, origin);
        EXPECT_EQ(response.status, 500) << url;
        EXPECT_EQ(response.content_type, "text/plain");
        EXPECT_EQ(text_of(response.body), body);
        // Compares the whole list, so an additional header, a lost one or a changed order fails
        // here.
        EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", "app://localhost"},
                                             {"X-Frame-Options", "DENY"},
                                             {"X-Content-Type-Options", "nosniff"}}));
    }
}

TEST(ServeBuiltinAsset, SendsTheDescriptionsExtraHeadersAfterTheShellsOwn) {
    FixtureTable fixture;
    fixture.add("/index.html", "<!doctype html>");
    const auto table = fixture.build();
    shell::SecuritySettings security;
    // The second name differs from the shell's `X-Frame-Options` only in case. Header names match
    // without regard to case, so the two must not both be sent.
    security.headers = {{"Cross-Origin-Opener-Policy", "same-origin"},
                        {"x-frame-options", "SAMEORIGIN"}};

    const auto response = shell::serve_builtin_asset(table, security, "app://localhost/", origin);
    // The description's own choice of a protection header replaces the shell's.
    EXPECT_EQ(response.headers, (Headers{{"Access-Control-Allow-Origin", "app://localhost"},
                                         {"X-Content-Type-Options", "nosniff"},
                                         {"Cross-Origin-Opener-Policy", "same-origin"},
                                         {"x-frame-options", "SAMEORIGIN"}}));
}

// The hashes come from the table and the policy from the settings; a policy header needs both a
// policy and an HTML key, and this test varies each in turn.
TEST(ServeBuiltinAsset, PolicyGetsTheHashesOnlyForHtmlKeysAndOnlyWhenSet) {
    FixtureTable fixture;
    fixture.add("/index.html", "<!doctype html>")
        .add("/about.html", "<!doctype html>")
        .add("/styles.css", "body {}");
    // The first list applies to every HTML page, the second only to the page it is keyed by. So
    // `/about.html` gets `'sha256-main'` but not `'sha256-page'`.
    const auto table =
        fixture.build({{shell::CspSourceHash::Kind::Script, "'sha256-main'"}},
                      {{"/index.html", {{shell::CspSourceHash::Kind::Style, "'sha256-page'"}}}});
    shell::SecuritySettings with_policy;
    with_policy.csp = "default-src 'self'; style-src 'self'";

    struct Case {
        std::string url;
        std::optional<std::string> policy_sent;
    };
    // `style-src` is already there, so the page's hash is appended to it. `script-src` is not, so
    // it is added at the end, starting from the `'self'` of `default-src`. The second URL shows
    // that the key found, `/about.html`, decides this, though the URL has no extension.
    const std::vector<Case> cases = {
        {"app://localhost/", "default-src 'self'; style-src 'self' 'sha256-page'; "
                             "script-src 'self' 'sha256-main'"},
        {"app://localhost/about", "default-src 'self'; style-src 'self'; "
                                  "script-src 'self' 'sha256-main'"},
        {"app://localhost/styles.css", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto response = shell::serve_builtin_asset(table, with_policy, c.url, origin);
        // Stays empty when no policy header is found, which is what the stylesheet case expects;
        // being already set on a second match reveals a duplicate.
        std::optional<std::string> sent;
        for (const auto& [name, value] : response.headers) {
            if (name == "Content-Security-Policy") {
                EXPECT_FALSE(sent) << "policy sent twice";
                sent = value;
            }
        }
        EXPECT_EQ(sent, c.policy_sent);

        // The same table with no policy set: its hashes alone must not produce a policy header,
        // not even for the HTML pages.
        const auto without = shell::serve_builtin_asset(table, {}, c.url, origin);
        EXPECT_EQ(without.headers, (Headers{{"Access-Control-Allow-Origin", "app://localhost"},
                                            {"X-Frame-Options", "DENY"},
                                            {"X-Content-Type-Options", "nosniff"}}));
    }
}

// The query and fragment are cut before slashes are trimmed, so the slash in `?a=/b` plays no
// part. Only one leading slash goes, hence `/twice`. `%2f` becomes a real slash, while broken
// escapes such as `%zz` and `%4` stay as written. A URL with another scheme, or with a port the
// origin lacks, yields `index.html` whatever its path.
TEST(AssetPath, CutsDecodesAndTrimsTheRequestPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"app://localhost", "index.html"},           {"app://localhost/", "index.html"},
        {"app://localhost/?a=/b", "index.html"},     {"app://localhost/dir/sub/#x", "dir/sub"},
        {"app://localhost/a%20b%2fc", "a b/c"},      {"app://localhost/%E2%9C%93", "\xE2\x9C\x93"},
        {"app://localhost/%C3", "\xEF\xBF\xBD"},     {"app://localhost/100%zz%4", "100%zz%4"},
        {"app://localhost//twice", "/twice"},        {"app://localhost:8080/main.js", "index.html"},
        {"other://localhost/main.js", "index.html"},
    };
    for (const auto& [url, path] : cases) {
        EXPECT_EQ(shell::asset_path_from_url(url, origin), path) << url;
    }
}

} // namespace
