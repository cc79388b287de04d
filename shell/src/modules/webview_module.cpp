/*
 * Answers a page's questions about web views and toggles the developer tools. Commands about one
 * view go through on_webview, which finds the target window and runs a plain function on it;
 * listing them all needs no target and skips that step. Positions and sizes are read from the
 * toolkit in its own pixels and passed on with the view's scale factor.
 */
#include "modules/command_answer.hpp"
#include "modules/core_modules.hpp"
#include "modules/window_target.hpp"
#include "shell/application.hpp"

#include <webkit2/webkit2.h>

namespace shell {

namespace {

// Each window of this shell holds one web view under the window's own label.
template <typename Query> Command on_webview(Query query) {
    // The query is captured by copy because the returned command outlives this call. If no target
    // is found, that error becomes the command's answer and the query does not run, so queries can
    // take a reference and need no check of their own.
    return [query](ModuleCall& call) -> CommandResult {
        auto window = target_window(call, "web view");
        if (!window) {
            return Error{window.error()};
        }
        return query(*window.value());
    };
}

CommandResult all_webviews(ModuleCall& call) {
    // Starts as an explicit array so that with no windows the page gets [] and not null.
    nlohmann::json webviews = nlohmann::json::array();
    for (const WebviewWindow* window : call.app.webview_windows()) {
        webviews.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
    }
    return webviews;
}

// Where the web view sits inside its window's content area.
CommandResult position(WebviewWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.web_view());
    int x = 0;
    int y = 0;
    // Translates the view's own corner (0, 0) into the window's coordinates, so anything laid out
    // above or beside the view shows up as an offset. The call reports failure when either widget
    // is unrealized.
    if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(window.gtk_window()), 0, 0, &x, &y)) {
        x = y = 0; // not yet realized: it fills the window from its corner
    }
    return device_position(x, y, gtk_widget_get_scale_factor(view));
}

CommandResult size(WebviewWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.web_view());
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    return device_size(allocation.width, allocation.height, gtk_widget_get_scale_factor(view));
}

// Developer tools open only where the window's settings turned the engine's developer extras
// on; elsewhere the call says so and opens nothing, so a page can never bring them up.
CommandResult toggle_devtools(WebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    // Read from the live settings at each call, and before the inspector is touched, so a refusal
    // leaves it as it was.
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) {
        return Error{"developer tools are turned off in web view \"" + window.label() + "\""};
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a view of its own only once it has been opened, so a null here means there
    // is nothing to close and the toggle shows it.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    // Opening and closing both answer null; the page is not told which of the two happened.
    return nlohmann::json(nullptr);
}

class WebviewModule final : public Module {
  public:
    std::string_view name() const override { return "webview"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // Each on_webview entry wraps a different function in the same Command type, which lets them
    // share the table with all_webviews, which takes the call directly.
    const CommandTable commands_ = {
        {"get_all_webviews", all_webviews},
        {"webview_position", on_webview(position)},
        {"webview_size", on_webview(size)},
        {"internal_toggle_devtools", on_webview(toggle_devtools)},
        {"clear_all_browsing_data", not_offered("not built yet")},
        {"create_webview", not_offered("not built yet")},
        {"create_webview_window", not_offered("not built yet")},
        {"print", not_offered("not built yet")},
        {"reparent", not_offered("not built yet")},
        {"set_webview_auto_resize", not_offered("not built yet")},
        {"set_webview_background_color", not_offered("not built yet")},
        {"set_webview_focus", not_offered("not built yet")},
        {"set_webview_position", not_offered("not built yet")},
        {"set_webview_size", not_offered("not built yet")},
        {"set_webview_zoom", not_offered("not built yet")},
        {"webview_close", not_offered("not built yet")},
        {"webview_hide", not_offered("not built yet")},
        {"webview_show", not_offered("not built yet")},
    };
};

} // namespace

std::unique_ptr<Module> make_webview_module() {
    return std::make_unique<WebviewModule>();
}

} // namespace shell
