#pragma once
// The shell's own modules, answering "plugin:NAME|COMMAND" for the core:NAME rules.

#include "core_services/event_bus.hpp"
#include "core_services/resource_table.hpp"
#include "menus/menu_changes.hpp"
#include "shell/module.hpp"

#include <memory>
#include <vector>

namespace shell {

// What the core modules of one application share.
struct CoreServices {
    EventBus events;
    ResourceTable resources;
    // Shared with the menu resources, which outlive no application but may outlive a call.
    std::shared_ptr<MenuChanges> menus = std::make_shared<MenuChanges>();
};

std::vector<std::unique_ptr<Module>> core_modules();

// Answers the default window icon as an image in the resource table.
std::unique_ptr<Module> make_app_module(std::shared_ptr<CoreServices> services);
std::unique_ptr<Module> make_path_module();
// Window icons are images pages opened in the resource table.
std::unique_ptr<Module> make_window_module(std::shared_ptr<CoreServices> services);
std::unique_ptr<Module> make_webview_module();
// Also turns files dropped on a window into events.
std::unique_ptr<Module> make_event_module(std::shared_ptr<CoreServices> services);
std::unique_ptr<Module> make_resources_module(std::shared_ptr<CoreServices> services);
std::unique_ptr<Module> make_image_module(std::shared_ptr<CoreServices> services);
// Menu bars and popup menus pages build from entries they keep in the resource table.
std::unique_ptr<Module> make_menu_module(std::shared_ptr<CoreServices> services);
// Status icons on the session bus, whose clicks come back as events.
std::unique_ptr<Module> make_tray_module(std::shared_ptr<CoreServices> services);

} // namespace shell
