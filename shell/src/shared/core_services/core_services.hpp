#pragma once
// What the core modules of one application share, and the parts beside them that serve
// several modules (menus, window control) work on.

#include "core_services/event_bus.hpp"
#include "core_services/menu_changes.hpp"
#include "core_services/resource_table.hpp"

#include <memory>

namespace shell {

struct CoreServices {
    EventBus events;
    ResourceTable resources;
    // Shared with the menu resources, which outlive no application but may outlive a call.
    std::shared_ptr<MenuChanges> menus = std::make_shared<MenuChanges>();
};

} // namespace shell
