/*
 * Checks how AccessRules picks the grants that let a caller run a command. The tests fill a
 * ResolvedGrant by hand, build the rules from it with an empty catalogue, and ask applicable()
 * about a caller; an empty answer means the call is refused. The rest covers finding scopes and
 * building command keys.
 */
#include "shell/access.hpp"

#include <gtest/gtest.h>

namespace shell::access {
namespace {

CommandGrant localGrant(std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
    return {std::nullopt, std::move(windows), std::move(webviews), LocalOrigin{}};
}

CommandGrant remoteGrant(std::vector<std::string> urls, std::vector<std::string> windows) {
    return {std::nullopt, std::move(windows), {}, RemoteOrigin{std::move(urls)}};
}

// The final true marks the page as local. That flag is separate from the address, which lets a
// test combine a local page with a web address.
Caller local(std::string window, std::string webview = "") {
    return {std::move(window), std::move(webview), "app://localhost/index.html", true};
}

Caller remote(std::string url, std::string window = "main") {
    return {std::move(window), "", std::move(url), false};
}

TEST(Judging, DeniedGrantThatMatchesRefusesWhateverIsAllowed) {
    ResolvedGrant grant;
    grant.allowed["plugin:m|a"] = {localGrant({"*"})};
    // Both "*" and "secret-*" match the window secret-1, and the denial wins; main meets only the
    // allowed grant.
    grant.denied["plugin:m|a"] = {localGrant({"secret-*"})};
    AccessRules rules({}, grant);

    EXPECT_EQ(rules.applicable("plugin:m|a", local("main")).size(), 1u);
    EXPECT_TRUE(rules.applicable("plugin:m|a", local("secret-1")).empty());
}

TEST(Judging, RemoteGrantAppliesOnlyToMatchingAddressesOfRemotePages) {
    ResolvedGrant grant;
    grant.allowed["plugin:m|a"] = {remoteGrant({"https://example.com/*"}, {"main"})};
    AccessRules rules({}, grant);

    struct Case {
        Caller caller;
        bool allowed;
    };
    // The slash after the host in the pattern keeps out example.com.evil.org, which merely begins
    // alike. Scheme, letter case and window must match as well.
    const Case cases[] = {
        {remote("https://example.com/"), true},
        {remote("https://example.com/deep/page?q=1"), true},
        {remote("https://example.com.evil.org/"), false},
        {remote("http://example.com/"), false},
        {remote("https://EXAMPLE.com/"), false},
        {remote("https://example.com/", "other"), false},
        // A local page at a matching address is still not what a remote grant is for.
        {{"main", "main", "https://example.com/", true}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!rules.applicable("plugin:m|a", c.caller).empty(), c.allowed) << c.caller.url;
    }
}

TEST(Judging, WebviewOrWindowPatternLetsTheCallThrough) {
    ResolvedGrant grant;
    // Either list is enough: window main passes with an unlisted webview, and panel-left passes
    // from window other. A pattern without a star must match the whole name, so main2 is refused.
    grant.allowed["plugin:m|a"] = {localGrant({"main"}, {"panel-*"})};
    AccessRules rules({}, grant);

    EXPECT_FALSE(rules.applicable("plugin:m|a", local("main", "anything")).empty());
    EXPECT_FALSE(rules.applicable("plugin:m|a", local("other", "panel-left")).empty());
    EXPECT_TRUE(rules.applicable("plugin:m|a", local("other", "sidebar")).empty());
    EXPECT_TRUE(rules.applicable("plugin:m|a", local("main2", "")).empty());
}

TEST(Judging, AnswersEveryApplicableGrant) {
    ResolvedGrant grant;
    grant.allowed["plugin:m|a"] = {localGrant({"main"}), localGrant({"other"}),
                                   CommandGrant{7, {"m*"}, {}, LocalOrigin{}}};
    AccessRules rules({}, grant);

    const auto grants = rules.applicable("plugin:m|a", local("main"));
    ASSERT_EQ(grants.size(), 2u);
    // The answer points into the grant that the rules hold, so it is good only while rules lives.
    EXPECT_EQ(grants[0], &rules.grant().allowed.at("plugin:m|a")[0]);
    // "main" also fits "m*", so the third grant follows the first and the one for "other" is left
    // out.
    EXPECT_EQ(grants[1]->scope_id, 7u);
}

TEST(Judging, BareKeysAreJudgedOnlyWhenTheGrantHasRulesForThem) {
    ResolvedGrant grant;
    grant.allowed["greet"] = {localGrant({"main"})};
    EXPECT_TRUE(AccessRules({}, grant).applicable("greet", local("main")).empty());

    // A key without the "plugin:" prefix has no effect until this flag is set, even with a
    // matching grant in the table.
    grant.has_app_commands = true;
    EXPECT_FALSE(AccessRules({}, grant).applicable("greet", local("main")).empty());
}

TEST(Judging, ScopesAreFoundByModuleNameAndId) {
    ResolvedGrant grant;
    grant.module_scopes["opener"].allow = {{{"url", "https://*"}}};
    grant.command_scopes[3].deny = {{{"url", "file:*"}}};
    AccessRules rules({}, grant);

    ASSERT_NE(rules.module_scope("opener"), nullptr);
    EXPECT_EQ(rules.module_scope("opener")->allow.size(), 1u);
    EXPECT_EQ(rules.module_scope("window"), nullptr);
    ASSERT_NE(rules.command_scope(3), nullptr);
    EXPECT_EQ(rules.command_scope(3)->deny.size(), 1u);
    EXPECT_EQ(rules.command_scope(4), nullptr);
}

TEST(CommandKey, DropsTheCorePrefixOnly) {
    EXPECT_EQ(command_key("core:window", "set_title"), "plugin:window|set_title");
    EXPECT_EQ(command_key("opener", "open_url"), "plugin:opener|open_url");
    // A bare "core" has no colon after it and stays whole, as does "corexyz:a", which only shares
    // the first letters.
    EXPECT_EQ(command_key("core", "x"), "plugin:core|x");
    EXPECT_EQ(module_name("corexyz:a"), "corexyz:a");
}

} // namespace
} // namespace shell::access
