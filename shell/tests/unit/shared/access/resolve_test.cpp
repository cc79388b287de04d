/*
 * Checks how capabilities and a catalogue of module permissions become one ResolvedGrant. The
 * tests name permissions or sets in a capability, resolve them against the small catalogue and
 * look at the tables of allowed commands, denied commands and scopes. try_resolve reports a
 * reference it cannot follow as an error, while resolve answers the same input with an empty
 * grant. Two tests spoil the catalogue first, to reach faults inside a set.
 */
#include "shell/access.hpp"

#include <gtest/gtest.h>

namespace shell::access {
namespace {

// The fields are identifier, allowed commands, denied commands and the two optional scopes, so
// allow("title") is "allow-title" with one allowed command and no scope.
Permission allow(std::string command) {
    return {"allow-" + command, {command}, {}, std::nullopt, std::nullopt};
}
Permission deny(std::string command) {
    return {"deny-" + command, {}, {command}, std::nullopt, std::nullopt};
}

// Permissions are stored under their identifier, so of two with the same one the later stays. The
// defaults become the set that a reference such as "core:path:default" reaches.
ModuleRules module(std::vector<Permission> permissions, std::vector<std::string> defaults,
                   std::map<std::string, PermissionSet> sets = {}) {
    ModuleRules rules;
    for (Permission& permission : permissions) {
        rules.permissions[permission.identifier] = permission;
    }
    rules.default_set = PermissionSet{"default", "", std::move(defaults)};
    rules.sets = std::move(sets);
    return rules;
}

// Two built-in modules bundled by "core", and one extension with a scoped permission.
Catalogue smallCatalogue() {
    Catalogue catalogue;
    // These references carry their module because they lead out of "core". Bare names inside a
    // set, such as "allow-title" below, belong to the set's own module.
    catalogue["core"] = module({}, {"core:window:default", "core:path:default"});
    // The set "everything" holds the module's default set and one more permission, so it reaches
    // title through a nested set and close directly.
    catalogue["core:window"] =
        module({allow("title"), deny("title"), allow("close"), deny("close")}, {"allow-title"},
               {{"everything", {"everything", "", {"default", "allow-close"}}}});
    catalogue["core:path"] = module({allow("join"), deny("join")}, {"allow-join"});
    // This permission names no command, so its scope goes to the module as a whole.
    Permission urls{"allow-urls",
                    {},
                    {},
                    std::vector<ScopeEntry>{{{"url", "https://*"}}},
                    std::vector<ScopeEntry>{{{"url", "https://bad/*"}}}};
    // Allows the same command as "allow-open" but with a scope of its own, which gives the command
    // one free grant and one scoped grant.
    Permission scoped_open = allow("open");
    scoped_open.scope_allow = std::vector<ScopeEntry>{{{"url", "mailto:*"}}};
    catalogue["ext"] = module({allow("open"), urls}, {"allow-open", "allow-urls"});
    catalogue["ext"].permissions["allow-open-mail"] = scoped_open;
    // The copy still calls itself "allow-open"; identifier and key have to agree, as they do in
    // module().
    catalogue["ext"].permissions["allow-open-mail"].identifier = "allow-open-mail";
    return catalogue;
}

// The default window makes the identifier "cap-main", which the failure test looks for in its
// messages.
Capability capability(std::vector<std::string> permissions, std::string window = "main") {
    return {"cap-" + window, {window}, {}, LocalOrigin{}, std::move(permissions)};
}

// A std::map is walked in key order, so the lists compared with this result must be sorted.
std::vector<std::string> keys(const std::map<std::string, std::vector<CommandGrant>>& table) {
    std::vector<std::string> result;
    for (const auto& [key, grants] : table) {
        result.push_back(key);
    }
    return result;
}

TEST(Resolve, ExpandsSetsAcrossModulesIntoOneGrantPerCapability) {
    // "core:window:default" is reached twice, through "core:default" and directly.
    auto grant = try_resolve(smallCatalogue(), {capability({"core:default", "core:window:default"}),
                                                capability({"core:window:everything"}, "tools")});
    ASSERT_TRUE(grant) << grant.error();

    EXPECT_EQ(keys(grant.value().allowed),
              (std::vector<std::string>{"plugin:path|join", "plugin:window|close",
                                        "plugin:window|title"}));
    const auto& title = grant.value().allowed.at("plugin:window|title");
    // One grant for each capability, in the order given: "main" reaches title twice but counts
    // once, and "tools" reaches it through the default set inside "everything".
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0].windows, std::vector<std::string>{"main"});
    EXPECT_EQ(title[1].windows, std::vector<std::string>{"tools"});
    EXPECT_FALSE(title[0].scope_id);
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(title[0].origin));
    EXPECT_EQ(grant.value().allowed.at("plugin:window|close").size(), 1u);
    EXPECT_TRUE(grant.value().denied.empty());
    EXPECT_FALSE(grant.value().has_app_commands);
}

TEST(Resolve, DenyPermissionsFillTheDeniedTable) {
    auto grant = try_resolve(smallCatalogue(),
                             {capability({"core:window:allow-title", "core:window:deny-title"})});
    ASSERT_TRUE(grant) << grant.error();
    EXPECT_EQ(keys(grant.value().denied), std::vector<std::string>{"plugin:window|title"});

    // The same window is now both allowed and denied the command; judging the two tables together
    // must refuse it.
    AccessRules rules(smallCatalogue(), std::move(grant).value());
    EXPECT_TRUE(
        rules.applicable("plugin:window|title", {"main", "", "app://localhost/", true}).empty());
}

TEST(Resolve, ScopesGoToTheModuleOrToTheGrantsOfTheirPermission) {
    auto grant = try_resolve(smallCatalogue(), {capability({"ext:default", "ext:allow-open-mail"}),
                                                capability({"ext:allow-urls"}, "tools")});
    ASSERT_TRUE(grant) << grant.error();

    // Reached by two capabilities, the module scope still holds each entry once.
    const Scope& module_scope = grant.value().module_scopes.at("ext");
    EXPECT_EQ(module_scope.allow, (std::vector<ScopeEntry>{{{"url", "https://*"}}}));
    EXPECT_EQ(module_scope.deny, (std::vector<ScopeEntry>{{{"url", "https://bad/*"}}}));

    const auto& open = grant.value().allowed.at("plugin:ext|open");
    // Both grants come from the first capability, through "allow-open" and "allow-open-mail". The
    // second capability names only "allow-urls", which has no commands and so adds none.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_FALSE(open[0].scope_id);
    ASSERT_TRUE(open[1].scope_id);
    // The scope id is the key into command_scopes, so the test follows it instead of expecting a
    // fixed number.
    EXPECT_EQ(grant.value().command_scopes.at(*open[1].scope_id).allow,
              (std::vector<ScopeEntry>{{{"url", "mailto:*"}}}));
    EXPECT_EQ(grant.value().command_scopes.size(), 1u);
}

TEST(Resolve, AReferenceThatNamesNothingFailsTheWholeResolution) {
    struct Case {
        const char* name;
        std::vector<std::string> references;
        const char* in_message;
    };
    // The first three rows pair a good reference with the bad one, so an empty result shows that
    // the good one was dropped too.
    const Case cases[] = {
        {"typo in a permission", {"core:path:default", "core:window:allow-titel"}, "allow-titel"},
        {"typo in a denial", {"core:default", "core:window:deny-titl"}, "deny-titl"},
        {"unknown module", {"core:default", "nosuch:default"}, "nosuch:default"},
        {"bare reference", {"allow-title"}, "names no module"},
        {"empty identifier", {"core:window:"}, "core:window:"},
    };
    for (const Case& c : cases) {
        auto grant = try_resolve(smallCatalogue(), {capability(c.references)});
        ASSERT_FALSE(grant) << c.name;
        EXPECT_NE(grant.error().find(c.in_message), std::string::npos) << grant.error();
        EXPECT_NE(grant.error().find("cap-main"), std::string::npos) << grant.error();

        // The lenient form grants nothing at all, not even the good references.
        const ResolvedGrant nothing = resolve(smallCatalogue(), {capability(c.references)});
        EXPECT_TRUE(nothing.allowed.empty()) << c.name;
        EXPECT_TRUE(nothing.module_scopes.empty()) << c.name;
    }
}

TEST(Resolve, TypoInsideASetFailsToo) {
    Catalogue catalogue = smallCatalogue();
    // The capability itself is sound here; the bad name is met only after "core:default" has led
    // to the default set of "core:path".
    catalogue["core:path"].default_set->permissions.push_back("allow-jion");
    auto grant = try_resolve(catalogue, {capability({"core:default"})});
    ASSERT_FALSE(grant);
    EXPECT_NE(grant.error().find("allow-jion"), std::string::npos) << grant.error();
}

TEST(Resolve, ASetThatContainsItselfFailsInsteadOfRecursingForever) {
    Catalogue catalogue = smallCatalogue();
    // This closes a loop: "core:default" leads to "core:path:default", which now leads back to
    // "core:default". Merely reaching a set twice by separate ways is no loop and must still
    // resolve.
    catalogue["core:path"].default_set->permissions.push_back("core:default");
    auto grant = try_resolve(catalogue, {capability({"core:default"})});
    ASSERT_FALSE(grant);
    EXPECT_NE(grant.error().find("contains itself"), std::string::npos) << grant.error();
}

} // namespace
} // namespace shell::access
