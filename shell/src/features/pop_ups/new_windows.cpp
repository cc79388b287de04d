#include "pop_ups/new_windows.hpp"

#include "assets/builtin_address.hpp"
#include "command_bridge/command_bridge.hpp"
#include "pop_ups/clicked_links.hpp"
#include "pop_ups/pop_up_title.hpp"
#include "user_presses.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

namespace {

constexpr std::string_view label_prefix = "popup-";

struct Opener {
    ApplicationInterface* app;
    PopUpRule* rule;
    std::string label;
    // For a pop-up's title: the last page in it with an origin of its own, at first the
    // opener's, which is who made a page that has none (about:blank, data:).
    std::shared_ptr<std::string> creator = {};
};

// Schemes the engine shows itself; any other (mailto:, tel:, ...) belongs to the desktop.
bool engine_shows(const std::string& address) {
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    if (!scheme) {
        return true; // window.open() with no address opens an empty page
    }
    static constexpr std::array<std::string_view, 7> shown = {
        "http", "https", "about", "data", "blob", "javascript", builtin_scheme};
    for (std::string_view known : shown) {
        // Schemes ignore case, so "HTTPS" counts as "https". The copy supplies the closing zero
        // that the C function needs and a string_view does not promise.
        if (g_ascii_strcasecmp(scheme.get(), std::string(known).c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Gives the address to the first module that names a command for it and stops there, even if that
// call is later refused. With no such module the request is dropped. Unlike open_clicked_link,
// this goes through call_for_page, in the opener's name.
void open_elsewhere(ApplicationInterface& app, const GtkWebviewWindow& opener,
                    const std::string& address) {
    for (const auto& module : app.modules()) {
        const std::string command = module->external_address_command();
        if (command.empty()) {
            continue;
        }
        const std::string key = "plugin:" + std::string(module->name()) + "|" + command;
        call_for_page(app, opener, key, nlohmann::json{{"url", address}},
                      Resolver([address](Reply reply) {
                          if (!reply.ok) {
                              g_message("not opening %s: %s", address.c_str(), reply.error.c_str());
                          }
                      }));
        return;
    }
}

// The counter runs on for the whole process, so closing a pop-up does not free its label for the
// next one. If next is 2 and "popup-2" is taken, the loop moves on and returns "popup-3".
std::string free_label(const ApplicationInterface& app) {
    static unsigned next = 1;
    std::string label;
    do {
        label = std::string(label_prefix) + std::to_string(next++);
    } while (app.window_labelled(label));
    return label;
}

void on_ready_to_show(WebKitWebView* view, gpointer data) {
    const auto& popup = *static_cast<Opener*>(data);
    GtkWebviewWindow* window = popup.app->window_labelled(popup.label);
    if (!window) {
        return;
    }
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    // A page that asked for no size leaves zeros here. Both sides must be given: 400 by 0 keeps
    // the size taken from the opener in on_create.
    if (asked.width > 0 && asked.height > 0) {
        gtk_window_resize(window->gtk_window(), asked.width, asked.height);
    }
    WindowSettings shown;
    shown.label = popup.label;
    window->show(shown);
}

void retitle(WebKitWebView* view, const Opener& popup) {
    GtkWebviewWindow* window = popup.app->window_labelled(popup.label);
    if (!window) {
        return;
    }
    const char* title = webkit_web_view_get_title(view);
    const std::string& address = window->shown_uri();
    gtk_window_set_title(
        window->gtk_window(),
        pop_up_title(address, title ? title : "", popup.creator ? *popup.creator : "").c_str());
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    retitle(view, *static_cast<Opener*>(data));
}

// Connected after the window's own handler, so the committed address is the new page's.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    const auto& popup = *static_cast<Opener*>(data);
    if (GtkWebviewWindow* window = popup.app->window_labelled(popup.label);
        window && has_own_origin(window->committed_uri())) {
        *popup.creator = window->committed_uri();
    }
    retitle(view, popup);
}

// Each handler gets its own Opener on the heap, owned by the signal connection. GLib deletes it
// when the handler is disconnected or the view goes away.
void connect(WebKitWebView* view, const char* signal, GCallback handler, Opener opener) {
    g_signal_connect_data(
        view, signal, handler, new Opener(std::move(opener)),
        [](gpointer data, GClosure*) { delete static_cast<Opener*>(data); }, GConnectFlags{});
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    const auto& asking = *static_cast<Opener*>(data);
    ApplicationInterface& app = *asking.app;
    PopUpRule& rule = *asking.rule;
    GtkWebviewWindow* opener = app.window_labelled(asking.label);
    if (!opener) {
        return nullptr;
    }
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string address = uri ? uri : "";
    // The engine decides natively whether the user's input started this; a page cannot fake
    // that, and with no view given back its window.open() returns null.
    const bool user_gesture = webkit_navigation_action_is_user_gesture(action) == TRUE;
    if (Module* module = take_clicked_link(app, *opener, action, address)) {
        if (rule.may_hand_off(user_gesture)) {
            open_clicked_link(app, *opener, *module, address);
        }
        return nullptr;
    }
    if (!engine_shows(address)) {
        if (rule.may_hand_off(user_gesture)) {
            open_elsewhere(app, *opener, address);
        }
        return nullptr;
    }
    if (!rule.may_open(asking.label, user_gesture)) {
        return nullptr;
    }

    WindowSettings settings;
    settings.label = free_label(app);
    settings.title = "";
    int width = 0;
    int height = 0;
    gtk_window_get_size(opener->gtk_window(), &width, &height);
    settings.width = width;
    settings.height = height;
    auto popup = app.open_pop_up(settings, view);
    popup->close_when_page_asks();
    // Its first page is judged as the opener's navigation, which it is.
    popup->set_opener_uri(opener->committed_uri());
    GtkWindow* window = popup->gtk_window();
    gtk_window_set_transient_for(window, opener->gtk_window());
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    WebKitWebView* popup_view = popup->web_view();
    const Opener titled{&app, &rule, settings.label,
                        std::make_shared<std::string>(opener->committed_uri())};
    connect(popup_view, "ready-to-show", G_CALLBACK(on_ready_to_show), titled);
    connect(popup_view, "notify::title", G_CALLBACK(on_title), titled);
    // After the window's own handler, which follows the page's routing.
    connect(popup_view, "notify::uri", G_CALLBACK(on_title), titled);
    connect(popup_view, "load-changed", G_CALLBACK(on_load_changed), titled);
    retitle(popup_view, titled);
    rule.opened(asking.label, settings.label);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            const auto& closing = *static_cast<Opener*>(data);
            closing.rule->closed(closing.label);
        }),
        new Opener{&app, &rule, settings.label},
        [](gpointer data, GClosure*) { delete static_cast<Opener*>(data); }, GConnectFlags{});
    app.emit(RunEventKind::WindowCreated, settings.label);
    return GTK_WIDGET(popup_view);
}

// A new press voids the click noted before it, so a link counts only if it was activated since the
// latest press. The rule is told of the press too.
void on_user_press(WebKitWebView* view, gpointer data) {
    forget_clicked_link(view);
    static_cast<PopUpRule*>(data)->user_input();
}

} // namespace

void allow_new_windows(ApplicationInterface& app, PopUpRule& rule, GtkWebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    // Sets up the place where clicks are noted. Without it take_clicked_link would find no click,
    // and no link would reach a module that way.
    watch_clicked_links(window);
    connect(view, "create", G_CALLBACK(on_create), {&app, &rule, window.label()});
    watch_user_presses(view, on_user_press, &rule);
}

} // namespace shell
