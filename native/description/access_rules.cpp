#include "description/access_rules.hpp"

#include <opener/link_opener.hpp>

namespace assistant {

shell::access::Catalogue buildAccessCatalogue() {
    shell::access::Catalogue catalogue = shell::access::core_catalogue();
    catalogue["opener"] = opener::accessRules();
    return catalogue;
}

shell::access::Capability mainWindowCapability() {
    return {"main-window",
            {"main"},
            {},
            shell::access::LocalOrigin{},
            {"core:default", "opener:default"}};
}

shell::access::AccessRules buildAccessRules() {
    shell::access::Catalogue catalogue = buildAccessCatalogue();
    auto grant = shell::access::resolve(catalogue, {mainWindowCapability()});
    return shell::access::AccessRules(std::move(catalogue), std::move(grant));
}

} // namespace assistant
