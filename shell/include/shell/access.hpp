#pragma once
// Access rules: which module commands a page may call, from which window and origin, and the
// scope values modules read while running a command.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell::access {

// One entry of a scope list: a structured value such as {"url": "https://*"}.
using ScopeEntry = nlohmann::json;

struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<ScopeEntry>> scope_allow;
    std::optional<std::vector<ScopeEntry>> scope_deny;
};

// References name a permission of the same module ("allow-emit") or another module's
// permission or set ("core:path:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct ModuleRules {
    std::optional<PermissionSet> default_set;
    std::map<std::string, PermissionSet> sets;
    std::map<std::string, Permission> permissions;
};

// Module key ("core:window", "opener") to its rules.
using Catalogue = std::map<std::string, ModuleRules>;

struct LocalOrigin {};
struct RemoteOrigin {
    std::vector<std::string> url_patterns;
};
using OriginKind = std::variant<LocalOrigin, RemoteOrigin>;

struct CommandGrant {
    std::optional<std::uint64_t> scope_id;
    std::vector<std::string> windows;  // glob patterns on the calling window's label
    std::vector<std::string> webviews; // glob patterns on the calling web view's label
    OriginKind origin;
};

struct Scope {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
};

// What the program decides: which windows, which origins, which permissions.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    OriginKind origin;
    std::vector<std::string> permissions; // references, as in a PermissionSet
};

struct ResolvedGrant {
    std::map<std::string, std::vector<CommandGrant>> allowed; // command key to grants
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, Scope> command_scopes;
    std::map<std::string, Scope> module_scopes;
    bool has_app_commands = false;
};

// Who is calling, as the shell determined it natively.
struct Caller {
    std::string window;
    std::string webview;
    std::string url;   // address of the calling document
    bool local = false; // the shell counts the page as its own content
};

class AccessRules {
  public:
    AccessRules() = default;
    AccessRules(Catalogue catalogue, ResolvedGrant grant);

    // The grants that let this caller run the command key; empty when it is refused.
    std::vector<const CommandGrant*> applicable(std::string_view key, const Caller& caller) const;
    const Scope* module_scope(std::string_view module) const;
    const Scope* command_scope(std::uint64_t id) const;

    const Catalogue& catalogue() const { return catalogue_; }
    const ResolvedGrant& grant() const { return grant_; }

  private:
    Catalogue catalogue_;
    ResolvedGrant grant_;
};

// Resolves capabilities against the catalogue into the table the shell judges by.
ResolvedGrant resolve(const Catalogue& catalogue, const std::vector<Capability>& capabilities);

// Shell-style wildcard match of the whole text ("*" also crosses "/"), case-sensitive.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace shell::access
