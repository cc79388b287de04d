/*
 * Builds the single capability that ties permissions to the window labelled "main".
 */
#include "description/access_rules.hpp"

namespace assistant {

shell::access::Capability main_window_capability() {
    return {"main-window",
            {"main"},
            {},
            shell::access::LocalOrigin{},
            {"core:default", "opener:default"}};
}

} // namespace assistant
