/*
 * Finds the window a call is about and turns logical sizes and positions into device pixels.
 */
#include "window_control/window_target.hpp"

#include "shell/arguments.hpp"

namespace shell {

Result<WebviewWindow*> target_window(ModuleCall& call, std::string_view kind,
                                     std::string_view key) {
    auto label = Arguments(call.command, call.payload).optional_text(key);
    if (!label) {
        return Error{label.error()};
    }
    const std::string wanted = label.value().value_or(call.caller.window);
    // Only an absent label means the calling window; an unknown one is an error.
    WebviewWindow* window = call.app.webview_window(wanted);
    if (window == nullptr) {
        return Error{"no " + std::string(kind) + " is labelled \"" + wanted + "\""};
    }
    return window;
}

// At scale 2, 800 by 600 becomes 1600 by 1200.
nlohmann::json device_size(int width, int height, int scale) {
    return {{"width", width * scale}, {"height", height * scale}};
}

nlohmann::json device_position(int x, int y, int scale) {
    return {{"x", x * scale}, {"y", y * scale}};
}

} // namespace shell
