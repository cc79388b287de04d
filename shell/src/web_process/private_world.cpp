#include "private_world.hpp"

namespace shell {

WebKitScriptWorld* private_world() {
    static WebKitScriptWorld* world = webkit_script_world_new(); // lives as long as the process
    return world;
}

} // namespace shell
