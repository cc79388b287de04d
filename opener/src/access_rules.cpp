/*
 * Builds the module's access rules and adds a permission for four URL patterns to the default set.
 * open_path goes in the second list, in step with its on_request entry in the command table.
 */
#include "opener/link_opener.hpp"

#include <string>
#include <string_view>

namespace opener {

namespace {

shell::access::ScopeEntry urlEntry(std::string_view pattern) {
    return nlohmann::json::object({{"url", pattern}});
}

} // namespace

shell::access::ModuleRules accessRules() {
    shell::access::ModuleRules rules =
        shell::access::module_rules({"open_url", "reveal_item_in_dir"}, {"open_path"});
    const std::string identifier = "allow-default-urls";
    rules.permissions[identifier] = {
        identifier,
        {},
        {},
        std::vector{urlEntry("mailto:*"), urlEntry("tel:*"), urlEntry("http://*"),
                    urlEntry("https://*")},
        std::nullopt,
    };
    // The set refers to the permission by name, so this entry must equal the map key above.
    rules.default_set->permissions.push_back(identifier);
    return rules;
}

} // namespace opener
