/*
 * Builds the access rules from the default modules, the link opener and the main window's
 * capability, and pins what they grant. The tests first check the catalogue of permissions, then
 * the resolved grant and the opener's scope, and last the answers for single callers. The key list
 * read from the fixture file is the yardstick for the grant and also drives the loops over refused
 * callers. One builder function serves both the rules and the list of answered commands, so the
 * two are compared for the same modules.
 */
#include "description/access_rules.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <opener/link_opener.hpp>
#include <set>
#include <shell/application.hpp>

namespace {

using shell::access::AccessRules;
using shell::access::Caller;
using shell::access::ScopeEntry;

// The contract: exactly the module commands listed in the fixture, and nothing else, for the
// built-in pages.
std::vector<std::string> contracted_keys() {
    // A file that cannot be opened gives an empty list, not an error here. Loops over the list
    // would then check nothing, so other tests compare its contents and assert that it is not
    // empty.
    std::ifstream in(GRANTED_KEYS);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            // Lines are kept in file order, which matters because the list is later compared
            // element by element with the keys of the grant.
            keys.push_back(line);
        }
    }
    return keys;
}

// The program's modules and capability, as it hands them to the shell.
shell::ApplicationBuilder program_builder() {
    auto builder = shell::ApplicationBuilder::with_defaults();
    builder.add_extension(opener::make_link_opener());
    return builder;
}

AccessRules program_rules() {
    auto rules = program_builder().access_rules({assistant::main_window_capability()});
    if (!rules) {
        // The ASSERT macros need a function that returns void, so the error is recorded without
        // stopping, and empty rules let the fixture finish its construction.
        ADD_FAILURE() << rules.error();
        return {};
    }
    return std::move(rules).value();
}

const std::vector<std::string> allowed_keys = contracted_keys();

class ProgramRules : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture object for each test, so the rules are resolved again every
    // time and a resolution error shows up in every test of this fixture.
    const AccessRules rules = program_rules();
};

TEST_F(ProgramRules, CatalogueHoldsElevenModulesWithTwoPermissionsPerCommand) {
    const auto& catalogue = rules.catalogue();
    const std::map<std::string, std::size_t> expected_commands = {
        {"core", 0},          {"core:app", 12},    {"core:event", 4},     {"core:image", 5},
        {"core:menu", 22},    {"core:path", 8},    {"core:resources", 1}, {"core:tray", 11},
        {"core:webview", 18}, {"core:window", 76}, {"opener", 3},
    };
    // Equal sizes, together with the lookup of every expected key below, leave no room for an
    // extra module.
    ASSERT_EQ(catalogue.size(), expected_commands.size());

    std::size_t permissions = 0;
    std::size_t commands = 0;
    for (const auto& [key, count] : expected_commands) {
        SCOPED_TRACE(key);
        const auto& rules_of_module = catalogue.at(key);
        ASSERT_TRUE(rules_of_module.default_set);
        EXPECT_EQ(rules_of_module.default_set->identifier, "default");
        EXPECT_TRUE(rules_of_module.sets.empty());
        std::size_t allows = 0;
        for (const auto& [identifier, permission] : rules_of_module.permissions) {
            EXPECT_EQ(identifier, permission.identifier);
            // This permission carries no command of its own, so the one-command checks would fail
            // on it. It still counts in the size added to the total below.
            if (identifier == "allow-default-urls") {
                continue;
            }
            // Exactly one command, and the identifier spells it with hyphens.
            const bool is_allow = identifier.starts_with("allow-");
            // An allow permission must name its command on the allowed side and a deny permission
            // on the denied side; the opposite list has to be empty.
            const auto& listed =
                is_allow ? permission.allowed_commands : permission.denied_commands;
            ASSERT_EQ(listed.size(), 1u) << identifier;
            EXPECT_TRUE(
                (is_allow ? permission.denied_commands : permission.allowed_commands).empty());
            // For example, the command open_url becomes open-url, which gives the identifiers
            // allow-open-url and deny-open-url.
            std::string spelled = listed[0];
            std::replace(spelled.begin(), spelled.end(), '_', '-');
            EXPECT_EQ(identifier, (is_allow ? "allow-" : "deny-") + spelled);
            // Each permission needs its opposite, so counting the allow half is enough to count
            // the commands.
            EXPECT_TRUE(
                rules_of_module.permissions.contains((is_allow ? "deny-" : "allow-") + spelled));
            EXPECT_FALSE(permission.scope_allow || permission.scope_deny) << identifier;
            allows += is_allow;
        }
        EXPECT_EQ(allows, count);
        commands += allows;
        permissions += rules_of_module.permissions.size();
    }
    EXPECT_EQ(commands, 160u);
    // Two permissions for each of the 160 commands make 320, and allow-default-urls is the one
    // left over.
    EXPECT_EQ(permissions, 321u);

    // The order is compared as well. Entries that belong to another module carry its name in
    // front, while the opener's own entries below have no prefix.
    EXPECT_EQ(catalogue.at("core").default_set->permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(catalogue.at("opener").default_set->permissions,
              (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                        "allow-default-urls"}));
}

TEST_F(ProgramRules, GrantIsExactlyTheContractedKeysForLocalPagesOfWindowMain) {
    std::vector<std::string> keys;
    for (const auto& [key, grants] : rules.grant().allowed) {
        keys.push_back(key);
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_FALSE(grants[0].scope_id) << key;
        EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << key;
        EXPECT_TRUE(grants[0].webviews.empty()) << key;
        EXPECT_TRUE(std::holds_alternative<shell::access::LocalOrigin>(grants[0].origin)) << key;
    }
    // Compared as ordered lists, so the fixture file has to follow the order in which the grant is
    // walked.
    EXPECT_EQ(keys, allowed_keys);
    // The fixed number catches a key added to or dropped from both the grant and the fixture,
    // which the comparison above would let through.
    EXPECT_EQ(keys.size(), 88u);
    EXPECT_TRUE(rules.grant().denied.empty());
    EXPECT_TRUE(rules.grant().command_scopes.empty());
    EXPECT_FALSE(rules.grant().has_app_commands);
}

TEST_F(ProgramRules, OpenerAloneHasAModuleScopeOfFourAddressPatterns) {
    EXPECT_EQ(rules.grant().module_scopes.size(), 1u);
    const auto* scope = rules.module_scope("opener");
    ASSERT_NE(scope, nullptr);
    // Entries are compared as parsed JSON and in order, so spacing in the text does not matter but
    // a changed order does.
    EXPECT_EQ(scope->allow, (std::vector<ScopeEntry>{
                                nlohmann::json::parse(R"({"url": "mailto:*"})"),
                                nlohmann::json::parse(R"({"url": "tel:*"})"),
                                nlohmann::json::parse(R"({"url": "http://*"})"),
                                nlohmann::json::parse(R"({"url": "https://*"})"),
                            }));
    EXPECT_TRUE(scope->deny.empty());
}

TEST_F(ProgramRules, EveryGrantedKeyHasAModuleThatAnswersIt) {
    // Only one direction is checked: a granted key without a module behind it fails, while an
    // answered command that is not granted is fine.
    const auto answered = program_builder().answered_commands();
    const std::set<std::string> handled(answered.begin(), answered.end());
    ASSERT_FALSE(allowed_keys.empty());
    for (const auto& [key, grants] : rules.grant().allowed) {
        EXPECT_TRUE(handled.contains(key)) << key;
    }
}

TEST_F(ProgramRules, JudgesCallsByWindowOriginAndKey) {
    const Caller builtin{"main", "main", "app://localhost/index.html", true};
    struct Case {
        const char* key;
        Caller caller;
        bool allowed;
    };
    // The refused rows each bend one part of a call that would pass: a command that is not
    // granted, an unknown module, an empty command, or the catalogue's name core:window where
    // calls say plugin:window. Main and main-2 show that a window label must match exactly, with
    // neither case folding nor prefix matching.
    const Case cases[] = {
        {"plugin:window|title", builtin, true},
        {"plugin:opener|open_url", builtin, true},
        {"plugin:app|shell_version", builtin, true},
        {"plugin:window|set_title", builtin, false},
        {"plugin:opener|open_path", builtin, false},
        {"plugin:nosuchmodule|x", builtin, false},
        {"plugin:window|", builtin, false},
        {"plugin:core:window|title", builtin, false},
        // The program's own commands pass to its handler without being judged here.
        {"greet", builtin, false},
        {"plugin:window|title", {"other", "other", "app://localhost/index.html", true}, false},
        {"plugin:window|title", {"Main", "main", "app://localhost/index.html", true}, false},
        {"plugin:window|title", {"main-2", "main", "app://localhost/index.html", true}, false},
        {"plugin:opener|open_url", {"main", "main", "http://127.0.0.1:3000/", false}, false},
    };
    for (const Case& c : cases) {
        // The answer is the list of grants that apply, so an empty list means the call is refused.
        EXPECT_EQ(!rules.applicable(c.key, c.caller).empty(), c.allowed)
            << c.key << " from window " << c.caller.window;
    }
}

TEST_F(ProgramRules, RemotePagesGetNoModuleCommandInAnyWindow) {
    for (const std::string& key : allowed_keys) {
        for (const char* window : {"main", "other"}) {
            // For window main both the key and the window fit the grant, so the page's origin
            // alone must cause the refusal.
            const Caller startup_page{window, window, "http://127.0.0.1:3000/", false};
            EXPECT_TRUE(rules.applicable(key, startup_page).empty()) << key << " " << window;
        }
    }
}

TEST_F(ProgramRules, EveryOtherWindowIsRefusedEveryKey) {
    for (const std::string& key : allowed_keys) {
        // The page is a local one here, so the window alone must cause the refusal.
        const Caller elsewhere{"other", "other", "app://localhost/index.html", true};
        EXPECT_TRUE(rules.applicable(key, elsewhere).empty()) << key;
    }
}

} // namespace
