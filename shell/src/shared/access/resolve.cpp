/*
 * Turns capabilities and the permission catalogue into maps from command key to grants. For each
 * capability the references are expanded, the permissions reached are sorted into allowed and
 * denied commands, and add_grants attaches the capability's windows, webviews and origin. Scopes
 * are stored apart from the grants, which carry only an id. The first reference that fails to
 * expand ends the whole resolution.
 */
#include "reference_expander.hpp"
#include "shell/access.hpp"

#include <algorithm>
#include <glib.h>
#include <map>
#include <optional>
#include <set>

namespace shell::access {

namespace {

using ScopeIds = std::set<std::optional<std::uint64_t>>;

// Keeps the order of first appearance and skips entries already present, so merging the same scope
// twice changes nothing.
void append_new(std::vector<ScopeEntry>& into, const std::optional<std::vector<ScopeEntry>>& from) {
    if (!from) {
        return;
    }
    for (const ScopeEntry& entry : *from) {
        if (std::find(into.begin(), into.end(), entry) == into.end()) {
            into.push_back(entry);
        }
    }
}

// Hands out per-command scopes, one per scoped permission however often it is reached.
class CommandScopes {
  public:
    explicit CommandScopes(std::map<std::uint64_t, Scope>& scopes) : scopes_(scopes) {}

    std::uint64_t id_for(const ReachedPermission& reached) {
        // The size is read before the insertion, so ids run 1, 2, 3. For a permission already
        // known the new number is discarded and the old id returned, which lets several
        // capabilities share one scope.
        const auto [entry, added] =
            ids_.try_emplace({reached.module, reached.identifier}, ids_.size() + 1);
        if (added) {
            Scope& scope = scopes_[entry->second];
            append_new(scope.allow, reached.permission->scope_allow);
            append_new(scope.deny, reached.permission->scope_deny);
        }
        return entry->second;
    }

  private:
    std::map<std::uint64_t, Scope>& scopes_;
    std::map<std::pair<std::string, std::string>, std::uint64_t> ids_;
};

void add_grants(const std::map<std::string, ScopeIds>& commands, const Capability& capability,
                std::map<std::string, std::vector<CommandGrant>>& into) {
    for (const auto& [key, scope_ids] : commands) {
        // A command reached through an unscoped permission and through one with scope 1 gets two
        // grants, one without an id and one with id 1.
        for (const auto& scope_id : scope_ids) {
            into[key].push_back(
                CommandGrant{scope_id, capability.windows, capability.webviews, capability.origin});
        }
    }
}

} // namespace

Result<ResolvedGrant> try_resolve(const Catalogue& catalogue,
                                  const std::vector<Capability>& capabilities) {
    ResolvedGrant grant;
    CommandScopes command_scopes(grant.command_scopes);

    for (const Capability& capability : capabilities) {
        // Each capability needs its own expander: a shared one would skip permissions an earlier
        // capability had reached, and the later capability would get no grants for them.
        ReferenceExpander expander(catalogue);
        for (const std::string& reference : capability.permissions) {
            // The empty module name makes a reference without a colon fail here, because a
            // capability belongs to no module.
            if (auto expanded = expander.expand(reference, ""); !expanded) {
                return Error{"capability \"" + capability.identifier + "\": " + expanded.error()};
            }
        }

        std::map<std::string, ScopeIds> allowed;
        std::map<std::string, ScopeIds> denied;
        for (const ReachedPermission& reached : expander.reached()) {
            const Permission& permission = *reached.permission;
            std::optional<std::uint64_t> scope_id;
            if (permission.scope_allow || permission.scope_deny) {
                // A scope on a permission that allows no commands has no command to hang on, so it
                // is merged into the scope of its module, across all capabilities.
                if (permission.allowed_commands.empty()) {
                    Scope& scope = grant.module_scopes[std::string(module_name(reached.module))];
                    append_new(scope.allow, permission.scope_allow);
                    append_new(scope.deny, permission.scope_deny);
                } else {
                    scope_id = command_scopes.id_for(reached);
                }
            }
            // The id stays empty when the permission has no scope.
            for (const std::string& command : permission.allowed_commands) {
                allowed[command_key(reached.module, command)].insert(scope_id);
            }
            // A denial refuses outright; a scope would mean nothing to it.
            for (const std::string& command : permission.denied_commands) {
                denied[command_key(reached.module, command)].insert(std::nullopt);
            }
        }
        add_grants(allowed, capability, grant.allowed);
        add_grants(denied, capability, grant.denied);
    }
    return grant;
}

ResolvedGrant resolve(const Catalogue& catalogue, const std::vector<Capability>& capabilities) {
    auto resolved = try_resolve(catalogue, capabilities);
    if (!resolved) {
        g_warning("access rules grant nothing: %s", resolved.error().c_str());
        // One bad capability therefore takes away the grants of all the others too: an empty
        // result leaves applicable nothing to match.
        return {};
    }
    return std::move(resolved).value();
}

} // namespace shell::access
