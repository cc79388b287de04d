/*
 * Turns the commands of the registered modules into the permission tables of the access catalogue.
 * rules_of builds the entry of one module, naming permissions through permission_identifier, and
 * module_catalogue files those entries under their keys. The "core" entry lists no commands
 * itself, only references such as "core:path:default".
 */
#include "modules/module_catalogue.hpp"

#include <algorithm>
#include <string>

namespace shell {

namespace {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier = std::string(prefix) + std::string(command);
    // Hyphens replace underscores throughout, so "allow-" and "resolve_directory" give
    // "allow-resolve-directory".
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

access::ModuleRules rules_of(const Module& module) {
    access::ModuleRules rules;
    rules.default_set = access::PermissionSet{"default", "", {}};
    for (const CommandSpec& command : module.commands()) {
        const std::string allow = permission_identifier("allow-", command.name);
        const std::string deny = permission_identifier("deny-", command.name);
        rules.permissions[allow] = {allow, {command.name}, {}, std::nullopt, std::nullopt};
        rules.permissions[deny] = {deny, {}, {command.name}, std::nullopt, std::nullopt};
        if (command.in_default_set) {
            rules.default_set->permissions.push_back(allow);
        }
    }
    // Called last, so the module adds to a rule set that already holds the generated permissions
    // and default set.
    module.add_permissions(rules);
    return rules;
}

} // namespace

access::Catalogue module_catalogue(const std::vector<std::unique_ptr<Module>>& core,
                                   const std::vector<std::unique_ptr<Module>>& extensions) {
    access::Catalogue catalogue;
    access::PermissionSet core_defaults{"default", "", {}};
    for (const auto& module : core) {
        const std::string key = "core:" + std::string(module->name());
        catalogue[key] = rules_of(*module);
        core_defaults.permissions.push_back(key + ":default");
    }
    catalogue["core"].default_set = std::move(core_defaults);
    for (const auto& module : extensions) {
        catalogue[std::string(module->name())] = rules_of(*module);
    }
    return catalogue;
}

} // namespace shell
