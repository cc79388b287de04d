/*
 * Serves the web view commands a page can send, working directly on the GTK and WebKit objects of
 * the window a call targets. A single table maps command names to handlers. Those that need
 * nothing but the window are wrapped so that the target is looked up first, while zooming and
 * clearing data look it up themselves because they also need the call's arguments or its resolver.
 * Nothing is remembered between calls. Printing and clearing data finish after their handler has
 * returned, so each passes ownership of what it still needs to a callback.
 */
#include "folders/print_folder.hpp"
#include "modules/core_modules.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"
#include "shell/gobject.hpp"
#include "window_control/window_actions.hpp"
#include "window_control/window_creation.hpp"
#include "window_control/window_target.hpp"

#include <webkit2/webkit2.h>

namespace shell {

namespace {

// Each window of this shell holds one web view under the window's own label.
template <typename Query> Command on_webview(Query query) {
    // The target is looked up anew on each call, so the table holds no window. When the lookup
    // fails, its error becomes the answer and the query never runs.
    return [query](ModuleCall& call) -> CommandResult {
        auto window = target_window(call, "web view");
        if (!window) {
            return Error{window.error()};
        }
        return query(*window.value());
    };
}

CommandResult all_webviews(ModuleCall& call) {
    nlohmann::json webviews = nlohmann::json::array();
    for (const WebviewWindow* window : call.app.webview_windows()) {
        // The label appears under both keys because view and window share it.
        webviews.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
    }
    return webviews;
}

// Where the web view sits inside its window's content area.
CommandResult position(WebviewWindow& window) {
    GtkWidget* view = GTK_WIDGET(window.web_view());
    int x = 0;
    int y = 0;
    if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(window.gtk_window()), 0, 0, &x, &y)) {
        x = y = 0; // not yet realized: it fills the window from its corner
    }
    // GTK measures in logical pixels, so the view's scale factor goes along for the conversion: at
    // scale 2, one logical pixel covers two device pixels each way.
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
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) {
        return Error{"developer tools are turned off in web view \"" + window.label() + "\""};
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a web view of its own only while it is loaded, so a non-null result means
    // it is open and this call should close it.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    return nlohmann::json(nullptr);
}

// {value: factor}, 1 being the page's own size.
CommandResult set_zoom(ModuleCall& call) {
    auto window = target_window(call, "web view");
    if (!window) {
        return Error{window.error()};
    }
    const Arguments args(call.command, call.payload);
    auto factor = args.number("value");
    if (!factor) {
        return Error{factor.error()};
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers;
    // a plain "<= 0" test would let NaN through.
    if (!(factor.value() > 0)) {
        return args.invalid("value", "a zoom factor is above zero");
    }
    webkit_web_view_set_zoom_level(window.value()->web_view(), factor.value());
    return nlohmann::json(nullptr);
}

CommandResult focus(WebviewWindow& window) {
    // Both steps are needed: presenting brings the window forward, while grabbing focus only
    // chooses which widget inside that window receives the keys.
    gtk_window_present(window.gtk_window());
    gtk_widget_grab_focus(GTK_WIDGET(window.web_view()));
    return nlohmann::json(nullptr);
}

CommandResult show_view(WebviewWindow& window) {
    gtk_widget_show(GTK_WIDGET(window.web_view()));
    return nlohmann::json(nullptr);
}

CommandResult hide_view(WebviewWindow& window) {
    // Only the view widget is hidden; its window stays as it is, and showing the view again undoes
    // this.
    gtk_widget_hide(GTK_WIDGET(window.web_view()));
    return nlohmann::json(nullptr);
}

// The print dialog runs a loop of its own until it closes, so it opens after the answer.
CommandResult print(WebviewWindow& window) {
    // This reference keeps the operation alive until release() hands it to the idle source, whose
    // destroy notify drops it once the dialog has run or the source is removed.
    GRef<WebKitPrintOperation> operation(webkit_print_operation_new(window.web_view()));
    offer_print_folder(operation.get());
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* operation = static_cast<WebKitPrintOperation*>(data);
            WebKitWebView* view = nullptr;
            // Reading an object property yields a new reference, which the next line takes over so
            // that the view outlives the dialog's nested loop.
            g_object_get(operation, "web-view", &view, nullptr);
            GRef<WebKitWebView> held(view);
            // A widget outside any window is returned as its own toplevel, hence the type check
            // before the cast. Without a window the dialog opens with no parent.
            GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
            webkit_print_operation_run_dialog(operation, top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top)
                                                                                   : nullptr);
            return G_SOURCE_REMOVE;
        },
        operation.release(), g_object_unref);
    return nlohmann::json(nullptr);
}

// Everything the engine keeps for the window's sites (cookies, storage, caches, ...), in the
// store of the window's engine context, which windows alike share. Answers once it is gone.
void clear_browsing_data(ModuleCall& call, Resolver resolver) {
    // The answer goes through the resolver rather than a return value, so a failed lookup has to
    // reject it before leaving.
    auto window = target_window(call, "web view");
    if (!window) {
        resolver.reject(window.error());
        return;
    }
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(
        webkit_web_view_get_context(window.value()->web_view()));
    // A timespan of 0 clears data of any age, and the null cancellable means a started clearing
    // cannot be called off from here.
    webkit_website_data_manager_clear(
        data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer pending) {
            // Takes back the resolver allocated for this call, so it is freed on success and on
            // failure alike.
            std::unique_ptr<Resolver> resolver(static_cast<Resolver*>(pending));
            GError_ptr error;
            if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                         result, out(error))) {
                resolver->resolve(nullptr);
            } else {
                resolver->reject(std::string("cannot clear the browsing data: ") + error->message);
            }
        },
        new Resolver(std::move(resolver)));
}

constexpr std::string_view one_view_per_window = "each window holds one web view, which fills it";

class WebviewModule final : public Module {
  public:
    std::string_view name() const override { return "webview"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // Dispatch and the published command list both read this table, so an entry added here is
    // handled and listed together. Commands that would give a view its own place, size, parent or
    // lifetime stay in it as not offered, each with the reason.
    const CommandTable commands_ = {
        {"get_all_webviews", all_webviews},
        {"webview_position", on_webview(position)},
        {"webview_size", on_webview(size)},
        {"internal_toggle_devtools", on_webview(toggle_devtools)},
        {"clear_all_browsing_data", on_request(answered_later(clear_browsing_data))},
        {"create_webview", not_offered(one_view_per_window)},
        {"create_webview_window", on_request(create_window)},
        {"print", on_request(on_webview(print))},
        {"reparent", not_offered(one_view_per_window)},
        {"set_webview_auto_resize", not_offered(one_view_per_window)},
        {"set_webview_background_color", on_request(window_actions::set_background_color)},
        {"set_webview_focus", on_request(on_webview(focus))},
        {"set_webview_position", not_offered(one_view_per_window)},
        {"set_webview_size", not_offered(one_view_per_window)},
        {"set_webview_zoom", on_request(set_zoom)},
        {"webview_close", not_offered("each web view closes with its window: close the window")},
        {"webview_hide", on_request(on_webview(hide_view))},
        {"webview_show", on_request(on_webview(show_view))},
    };
};

} // namespace

std::unique_ptr<Module> make_webview_module() {
    return std::make_unique<WebviewModule>();
}

} // namespace shell
