/*
 * Walks a permission reference down to plain permissions, looking each name up in the catalogue.
 * expand and expand_set call each other until the sets are used up, and an error passes straight
 * back up through that recursion. The permissions found gather in reached_, while open_sets_ holds
 * the sets still being walked.
 */
#include "reference_expander.hpp"

#include <algorithm>

namespace shell::access {

namespace {

Error unknown(std::string_view reference, std::string_view why) {
    return Error{"permission reference \"" + std::string(reference) + "\" " + std::string(why)};
}

} // namespace

Result<void> ReferenceExpander::expand(std::string_view reference, std::string_view from_module) {
    // Module keys contain colons themselves ("core:path:default"), identifiers never do.
    const auto colon = reference.rfind(':');
    // "core:path:default" splits into module "core:path" and identifier "default"; a reference
    // without a colon takes from_module.
    const std::string module(colon == std::string_view::npos ? from_module
                                                             : reference.substr(0, colon));
    const std::string identifier(colon == std::string_view::npos ? reference
                                                                 : reference.substr(colon + 1));
    if (module.empty()) {
        return unknown(reference, "names no module");
    }
    const auto found = catalogue_.find(module);
    if (found == catalogue_.end()) {
        return unknown(reference, "names no module in the catalogue");
    }
    const ModuleRules& rules = found->second;

    // A module without a default set falls through, so "default" is then looked up like any other
    // name.
    if (identifier == "default" && rules.default_set) {
        return expand_set(module, *rules.default_set);
    }
    const auto set = rules.sets.find(identifier);
    const auto permission = rules.permissions.find(identifier);
    if (set != rules.sets.end() && permission != rules.permissions.end()) {
        return unknown(reference, "is both a set and a permission");
    }
    if (set != rules.sets.end()) {
        return expand_set(module, set->second);
    }
    if (permission == rules.permissions.end()) {
        return unknown(reference, "names no permission or set of module \"" + module + "\"");
    }
    // A permission reached through two sets is recorded once. The stored pointer leads into the
    // catalogue, which must outlive the results.
    if (seen_.emplace(module, identifier).second) {
        reached_.push_back({module, identifier, &permission->second});
    }
    return {};
}

Result<void> ReferenceExpander::expand_set(const std::string& module, const PermissionSet& set) {
    const std::string name = module + ":" + set.identifier;
    // Only the open chain is searched, so two sets may share a third, while A in B in A fails when
    // A comes up again.
    if (std::find(open_sets_.begin(), open_sets_.end(), name) != open_sets_.end()) {
        return unknown(name, "contains itself");
    }
    open_sets_.push_back(name);
    for (const std::string& reference : set.permissions) {
        // A failure leaves the open names in place, so an expander that returned an error must be
        // dropped, as try_resolve does.
        if (auto expanded = expand(reference, module); !expanded) {
            return expanded;
        }
    }
    open_sets_.pop_back();
    return {};
}

} // namespace shell::access
