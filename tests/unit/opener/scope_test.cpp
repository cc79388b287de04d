/*
 * Checks how access entries in JSON become an OpenerScope and how that scope judges addresses and
 * paths, down to the exact refusal text. Most tests pass allow and deny lists through load and
 * hand the result to expect_cases, which runs check_url on each row. Tests of malformed entries
 * and path variables call load_scope, parse_entry and expand_pattern directly, because there the
 * failure or the expanded text is the result. The tests share only kVariables, which is constant.
 */
#include "scope.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace opener {
namespace {

using nlohmann::json;
using shell::access::Scope;

// The identifier becomes the folder name below the user's data, config and cache folders when a
// variable such as $APPDATA is expanded.
const PathVariables kVariables("com.zelnorix.assistant");

// The entries the program's access rules give the link opener.
Scope program_scope() {
    // The first list allows, the second denies. nlohmann reads a braced list of pairs with text
    // keys as an object, so each entry is {"url": "mailto:*"} and the like.
    return {{json{{"url", "mailto:*"}}, json{{"url", "tel:*"}}, json{{"url", "http://*"}},
             json{{"url", "https://*"}}},
            {}};
}

// Either scope may be absent. A failed load is recorded and an empty scope returned, since the
// fatal assertions of GoogleTest cannot be used in a function that returns a value.
OpenerScope load(std::optional<Scope> command, std::optional<Scope> module) {
    auto loaded = load_scope(command, module, kVariables);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value() : OpenerScope{};
}

// "" as the expected error means the address is allowed.
struct UrlCase {
    std::string url;
    // No value asks for the default handler, which is a different request from naming a program.
    std::optional<std::string> with;
    std::string refusal;
};

void expect_cases(const OpenerScope& scope, const std::vector<UrlCase>& cases) {
    for (const auto& c : cases) {
        auto checked = check_url(scope, c.url, c.with);
        if (c.refusal.empty()) {
            EXPECT_TRUE(checked) << c.url << " with " << c.with.value_or("-") << ": "
                                 << checked.error();
        } else {
            // Fatal, because there is no error to read from a success. It leaves only this
            // function, so the calling test goes on.
            ASSERT_FALSE(checked) << c.url << " with " << c.with.value_or("-");
            EXPECT_EQ(checked.error(), c.refusal);
        }
    }
}

TEST(OpenerScope, ProgramEntriesAllowOnlyTheFourSchemesWithTheDefaultHandler) {
    // Patterns are compared with the address as written, without normalising: upper case, a
    // missing // or a leading space is enough for a refusal. The space shows as the second of two
    // blanks in the message. The star also covers slashes, ? and #. An entry without app does not
    // permit a named program, so firefox is refused for an address that is otherwise allowed.
    expect_cases(
        load(std::nullopt, program_scope()),
        {
            {"https://example.com/a?b=c#d", {}, ""},
            {"http://example.com", {}, ""},
            {"mailto:someone@example.com", {}, ""},
            {"tel:+49301234567", {}, ""},
            {"ftp://example.com/file", {}, "Not allowed to open url ftp://example.com/file"},
            {"file:///etc/passwd", {}, "Not allowed to open url file:///etc/passwd"},
            {"javascript:alert(1)", {}, "Not allowed to open url javascript:alert(1)"},
            {"HTTPS://EXAMPLE.COM", {}, "Not allowed to open url HTTPS://EXAMPLE.COM"},
            {"https:example.com", {}, "Not allowed to open url https:example.com"},
            {" https://example.com", {}, "Not allowed to open url  https://example.com"},
            {"https://example.com", "firefox",
             "Not allowed to open url https://example.com with firefox"},
        });
}

TEST(OpenerScope, AppConditionDecidesWhichProgramMayOpen) {
    // true permits the default handler and any named program, false permits neither, and a name
    // permits just that program. The name is compared exactly: an entry for firefox covers neither
    // Firefox, /usr/bin/firefox nor the default handler.
    const auto scope = [](json app) {
        return load(std::nullopt, Scope{{json{{"url", "https://*"}, {"app", app}}}, {}});
    };
    expect_cases(scope(true), {
                                  {"https://a.example", {}, ""},
                                  {"https://a.example", "firefox", ""},
                              });
    expect_cases(scope(false),
                 {
                     {"https://a.example", {}, "Not allowed to open url https://a.example"},
                     {"https://a.example", "firefox",
                      "Not allowed to open url https://a.example with firefox"},
                 });
    expect_cases(scope("firefox"),
                 {
                     {"https://a.example", "firefox", ""},
                     {"https://a.example", {}, "Not allowed to open url https://a.example"},
                     {"https://a.example", "Firefox",
                      "Not allowed to open url https://a.example with Firefox"},
                     {"https://a.example", "/usr/bin/firefox",
                      "Not allowed to open url https://a.example with /usr/bin/firefox"},
                 });
}

TEST(OpenerScope, DenyEntriesWinFromEitherScope) {
    const Scope module{{json{{"url", "https://*"}}}, {json{{"url", "https://evil.example/*"}}}};
    const Scope command{{json{{"url", "https://evil.example/*"}}},
                        {json{{"url", "https://*.internal/*"}}}};
    expect_cases(
        load(command, module),
        {
            {"https://good.example/", {}, ""},
            {"https://evil.example/x", {}, "Not allowed to open url https://evil.example/x"},
            {"https://db.internal/", {}, "Not allowed to open url https://db.internal/"},
        });
}

TEST(OpenerScope, EntriesOfNeitherFormFailToLoad) {
    for (const json& bad : {json("https://*"), json::object(), json{{"uri", "https://*"}},
                            json{{"url", 5}}, json{{"url", "https://*"}, {"app", 1}},
                            json{{"path", "$NOWHERE/*"}}, json{{"path", "$AUDIOS/x"}}}) {
        // The bad entry stands in the deny list beside a valid allow entry. The whole load has to
        // fail: dropping a deny entry quietly would permit more than the rules say.
        auto loaded = load_scope(std::nullopt, Scope{{json{{"url", "tel:*"}}}, {bad}}, kVariables);
        ASSERT_FALSE(loaded) << bad.dump();
        // rfind with position 0 tests for a prefix, so the reason that may follow the entry is
        // left open.
        EXPECT_EQ(loaded.error().rfind("invalid opener scope entry " + bad.dump(), 0), 0)
            << loaded.error();
    }
}

TEST(OpenerScope, AnEntryThatIsNotValidTextIsRefusedNotThrown) {
    // Found by fuzzing: naming such an entry in the refusal threw out of the reader.
    for (const json& bad : {json{{"path", "$APPDAT\xb7\xd0]*"}}, json{{"uri", "\xff"}}}) {
        auto loaded = parse_entry(bad, kVariables);
        ASSERT_FALSE(loaded);
        // The prefix ends at the brace because dump, used for the expected text in the test above,
        // throws by default on text that is not valid UTF-8.
        EXPECT_EQ(loaded.error().rfind("invalid opener scope entry {", 0), 0) << loaded.error();
    }
}

TEST(OpenerScope, UrlAndPathEntriesOnlyMatchTheirOwnKind) {
    // Both entries carry the same pattern, so only the key can make the difference. The loaded
    // entries keep their order, which the indexes below depend on.
    const auto scope =
        load(std::nullopt, Scope{{json{{"url", "/srv/*"}}, json{{"path", "/srv/*"}}}, {}});
    ASSERT_EQ(scope.allow.size(), 2u);
    EXPECT_TRUE(matches_url(scope.allow[0], "/srv/x", std::nullopt));
    EXPECT_FALSE(matches_path(scope.allow[0], "/srv/x", std::nullopt));
    EXPECT_TRUE(matches_path(scope.allow[1], "/srv/x", std::nullopt));
    EXPECT_FALSE(matches_url(scope.allow[1], "/srv/x", std::nullopt));
    EXPECT_TRUE(check_path(scope, "/srv/a/b", "/srv/a/b", std::nullopt));
    // The refusal quotes the third argument, the path as it was asked for, and not the resolved
    // one before it.
    auto refused = check_path(scope, "/etc/passwd", "../etc/passwd", "vim");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Not allowed to open path ../etc/passwd with vim");
}

TEST(OpenerPathVariables, LeadingVariableBecomesTheFolder) {
    const std::string data = g_get_user_data_dir();
    const std::string home = g_get_home_dir();
    struct Case {
        std::string pattern;
        std::string expanded;
    };
    for (const auto& c : std::vector<Case>{
             {"$APPDATA/*", data + "/com.zelnorix.assistant/*"},
             {"$APPLOCALDATA", data + "/com.zelnorix.assistant"},
             {"$APPLOG/*.log", data + "/com.zelnorix.assistant/logs/*.log"},
             {"$APPCONFIG/x", std::string(g_get_user_config_dir()) + "/com.zelnorix.assistant/x"},
             {"$APPCACHE/x", std::string(g_get_user_cache_dir()) + "/com.zelnorix.assistant/x"},
             {"/srv/$HOME/*", "/srv/$HOME/*"},
         }) {
        auto expanded = kVariables.expand_pattern(c.pattern);
        ASSERT_TRUE(expanded) << expanded.error();
        EXPECT_EQ(expanded.value(), c.expanded) << c.pattern;
    }
    auto in_home = kVariables.expand_pattern("$HOME/*");
    ASSERT_TRUE(in_home);
    auto canonical_home = canonical_path(home);
    // The folder is escaped and the rest is not: special characters in the home path must match
    // literally while the trailing star stays a wildcard.
    EXPECT_EQ(in_home.value(), glob_escape(canonical_home ? canonical_home.value() : home) + "/*");
    EXPECT_EQ(glob_escape("/a[1]/b*?\\c"), "/a\\[1\\]/b\\*\\?\\\\c");
    // Unescaped, [1] would match the character 1 and the star the x, so /a1x/file would be let in.
    // Escaped, only the literal name /a[1]* fits.
    EXPECT_TRUE(shell::access::glob_match(glob_escape("/a[1]*") + "/*", "/a[1]*/file"));
    EXPECT_FALSE(shell::access::glob_match(glob_escape("/a[1]*") + "/*", "/a1x/file"));
}

} // namespace
} // namespace opener
