#include "navigation_hook.hpp"

#include "fatal.hpp"

#include <shell/json_text.hpp>

namespace assistant {

std::string navigation_script(std::string_view url) {
    // ensure_ascii also escapes U+2028 and U+2029, which older script engines treat as line
    // ends inside string literals.
    return "window.location.href = " + shell::json_text(std::string(url)) + ";";
}

shell::Result<void> NavigationHook::operator()(shell::Application& app) {
    shell::WebviewWindow* window = app.webview_window("main");
    if (window == nullptr) {
        fatal("Failed to get main window");
    }
    const std::string url = std::exchange(startup_url_, {});
    // The navigation need not wait for the loading page's style sheet and script: the shell
    // keeps the ring on screen until the start-up page commits.
    if (auto evaluated = window->eval(navigation_script(url), shell::ScriptWorld::Page,
                                      shell::HeldUntil::Committed);
        !evaluated) {
        fatal("Failed to load startup URL: " + evaluated.error());
    }
    return {};
}

} // namespace assistant
