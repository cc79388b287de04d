#pragma once
// The shell's own modules, answering "plugin:NAME|COMMAND" for the core:NAME rules.

#include "core_services/core_services.hpp"
#include "shell/module.hpp"

#include <memory>
#include <vector>

namespace shell {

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
