#include "modules/core_modules.hpp"

namespace shell {

std::vector<std::unique_ptr<Module>> core_modules() {
    auto services = std::make_shared<CoreServices>();
    CoreServices& shared = *services;
    // The bus and the table hold no reference to the services, so this does not keep them
    // alive in a cycle: the modules own them.
    shared.documents.subscribe([&shared](const std::string& webview) {
        shared.events.forget(webview);
        shared.resources.close_all_of(webview);
    });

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
