#include "navigation_hook.hpp"

#include "fatal.hpp"

#include <nlohmann/json.hpp>

namespace assistant {

std::string navigationScript(std::string_view url) {
    // ensure_ascii also escapes U+2028 and U+2029, which older script engines treat as line
    // ends inside string literals.
    const std::string literal = nlohmann::json(std::string(url))
                                    .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return "window.location.href = " + literal + ";";
}

shell::Result<void> NavigationHook::operator()(shell::Application& app) {
    shell::WebviewWindow* window = app.webview_window("main");
    if (window == nullptr) {
        fatal("Failed to get main window");
    }
    const std::string url = std::exchange(startup_url_, {});
    if (auto evaluated = window->eval(navigationScript(url)); !evaluated) {
        fatal("Failed to load startup URL: " + evaluated.error());
    }
    return {};
}

} // namespace assistant
