/*
 * Files listeners under the caller's own web view and window, and sends an event as one script per
 * receiving web view, carrying the ids of all the listeners there that hear it.
 */
#include "core_services/event_bus.hpp"

namespace shell {

Result<void> EventBus::listen(const access::Caller& caller, Listener listener) {
    return table_.add(caller.webview, caller.window, std::move(listener));
}

void EventBus::unlisten(const access::Caller& caller, std::string_view event, std::uint64_t id) {
    table_.remove(caller.webview, event, id);
}

void EventBus::emit(const Application& app, std::string_view event, const nlohmann::json& payload,
                    const std::optional<std::string>& to) const {
    for (const Delivery& delivery : table_.recipients(event, to)) {
        WebviewWindow* window = app.webview_window(delivery.webview);
        // The table can still name a web view the application does not find; the others are served
        // all the same.
        if (window == nullptr) {
            continue;
        }
        (void)window->eval(delivery_script(event, payload, delivery.listeners), ScriptWorld::Shell);
    }
}

} // namespace shell
