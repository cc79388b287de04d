#pragma once
// Access rules: which module commands a page may call, from which window and origin, and the
// scope values modules read while running a command.

#include "shell/result.hpp"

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
    std::string url;    // address of the calling document
    bool local = false; // the shell counts the page as its own content
};

class AccessRules {
  public:
    AccessRules() = default;
    AccessRules(Catalogue catalogue, ResolvedGrant grant);

    // The grants that let this caller run the command key; empty when it is refused. A denied
    // grant that matches the caller refuses whatever is allowed. Keys without "plugin:" are
    // the program's own commands: unless the grant holds rules for them (has_app_commands),
    // the bridge passes them to the program's handler without asking, and this answers empty.
    std::vector<const CommandGrant*> applicable(std::string_view key, const Caller& caller) const;
    // Null when the grant holds no scope for it.
    const Scope* module_scope(std::string_view module) const;
    const Scope* command_scope(std::uint64_t id) const;

    const Catalogue& catalogue() const { return catalogue_; }
    const ResolvedGrant& grant() const { return grant_; }

  private:
    Catalogue catalogue_;
    ResolvedGrant grant_;
};

// Resolves capabilities against the catalogue into the table the shell judges by. References
// expand recursively: "id" within a set means the set's own module, "module:id" any module's
// permission or set ("default" being its default set). Each capability gives one grant per
// command it reaches (one per distinct scope, should scoped permissions differ). Scopes of
// permissions without commands go to their module's scope; a permission with commands and a scope
// gets a per-command scope that its grants name.
//
// A reference that names nothing, or a set that contains itself, fails the whole resolution:
// a typo must neither grant nor quietly drop a denial.
Result<ResolvedGrant> try_resolve(const Catalogue& catalogue,
                                  const std::vector<Capability>& capabilities);
// As try_resolve, but for compiled-in data: on failure it warns and grants nothing at all.
ResolvedGrant resolve(const Catalogue& catalogue, const std::vector<Capability>& capabilities);

// The module's name in command keys and module scopes: its key without "core:".
std::string_view module_name(std::string_view module_key);
// "plugin:" + module name + "|" + command, e.g. "plugin:window|title".
std::string command_key(std::string_view module_key, std::string_view command);

// Shell-style wildcard match of the whole text ("*" also crosses "/"), case-sensitive.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace shell::access
