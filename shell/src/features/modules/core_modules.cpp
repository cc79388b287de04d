/*
 * Builds the list of the shell's own modules. Those that take services share one `CoreServices`,
 * so an image or menu entry that one module puts in the resource table can be found by another.
 */
#include "modules/core_modules.hpp"

namespace shell {

std::vector<std::unique_ptr<Module>> core_modules() {
    auto services = std::make_shared<CoreServices>();
    std::vector<std::unique_ptr<Module>> modules;
    // In this order the "core" set lists their default sets.
    modules.push_back(make_path_module());
    modules.push_back(make_event_module(services));
    modules.push_back(make_window_module(services));
    modules.push_back(make_webview_module());
    modules.push_back(make_app_module(services));
    modules.push_back(make_image_module(services));
    modules.push_back(make_resources_module(services));
    modules.push_back(make_menu_module(services));
    modules.push_back(make_tray_module(services));
    return modules;
}

} // namespace shell
