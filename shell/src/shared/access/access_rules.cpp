/*
 * Decides which grants apply when a caller asks for a command, and looks up the scopes attached to
 * them. AccessRules owns the resolved grant and reads it without changing it. A lookup goes from
 * the command key through the denials to the allowances, matching each grant by origin and by
 * webview or window. The key helpers at the end give the lookup maps their common spelling.
 */
#include "shell/access.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace shell::access {

namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, text); });
}

bool origin_matches(const OriginKind& origin, const Caller& caller) {
    if (std::holds_alternative<LocalOrigin>(origin)) {
        return caller.local;
    }
    // std::get relies on every origin that is not LocalOrigin being a RemoteOrigin; a third
    // alternative would throw here.
    return !caller.local && any_matches(std::get<RemoteOrigin>(origin).url_patterns, caller.url);
}

// The origin must match together with a webview or a window pattern. A grant with both lists empty
// matches no caller, since any_of over an empty list is false.
bool grant_matches(const CommandGrant& grant, const Caller& caller) {
    return origin_matches(grant.origin, caller) && (any_matches(grant.webviews, caller.webview) ||
                                                    any_matches(grant.windows, caller.window));
}

} // namespace

AccessRules::AccessRules(Catalogue catalogue, ResolvedGrant grant)
    : catalogue_(std::move(catalogue)), grant_(std::move(grant)) {}

// One matching denial empties the result, however many allowances match. The pointers lead into
// grant_, so they must not outlive this object.
std::vector<const CommandGrant*> AccessRules::applicable(std::string_view key,
                                                         const Caller& caller) const {
    if (!key.starts_with("plugin:") && !grant_.has_app_commands) {
        return {};
    }
    const std::string owned_key(key);
    if (auto denied = grant_.denied.find(owned_key); denied != grant_.denied.end()) {
        for (const CommandGrant& grant : denied->second) {
            if (grant_matches(grant, caller)) {
                return {};
            }
        }
    }
    std::vector<const CommandGrant*> result;
    if (auto allowed = grant_.allowed.find(owned_key); allowed != grant_.allowed.end()) {
        for (const CommandGrant& grant : allowed->second) {
            if (grant_matches(grant, caller)) {
                result.push_back(&grant);
            }
        }
    }
    return result;
}

const Scope* AccessRules::module_scope(std::string_view module) const {
    auto found = grant_.module_scopes.find(std::string(module));
    return found == grant_.module_scopes.end() ? nullptr : &found->second;
}

const Scope* AccessRules::command_scope(std::uint64_t id) const {
    auto found = grant_.command_scopes.find(id);
    return found == grant_.command_scopes.end() ? nullptr : &found->second;
}

std::string_view module_name(std::string_view module_key) {
    constexpr std::string_view core_prefix = "core:";
    if (module_key.starts_with(core_prefix)) {
        module_key.remove_prefix(core_prefix.size());
    }
    return module_key;
}

// For example, "core:path" and "join" give "plugin:path|join".
std::string command_key(std::string_view module_key, std::string_view command) {
    std::string key = "plugin:";
    key += module_name(module_key);
    key += '|';
    key += command;
    return key;
}

} // namespace shell::access
