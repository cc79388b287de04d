#include "pop_ups/origin_title.hpp"

#include "assets/builtin_address.hpp"
#include "pop_ups/clicked_links.hpp"
#include "pop_ups/pop_up_title.hpp"

#include <optional>
#include <string>

namespace shell {

namespace {

struct TitledWindow {
    GtkWindow* window;
    std::string home;               // an address of the start-up origin; empty until known
    std::string starting;           // the address of the main-frame navigation last let through
    std::optional<std::string> own; // the window's own title while it names another origin
};

constexpr const char* titled_key = "shell-origin-title";

bool is_builtin_scheme(const std::string& address) {
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    return scheme && std::string_view(scheme.get()) == builtin_scheme;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (!webkit_navigation_action_is_redirect(action)) {
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            static_cast<TitledWindow*>(data)->starting = uri ? uri : "";
        }
    }
    return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& titled = *static_cast<TitledWindow*>(data);
    // A window that starts on built-in content (a loading page) is sent to its start-up page
    // from there: the first load that leaves built-in content is the start-up page's, before
    // any redirect it meets.
    if (event == WEBKIT_LOAD_STARTED && titled.home.empty() && !titled.starting.empty() &&
        !is_builtin_scheme(titled.starting)) {
        titled.home = titled.starting;
    }
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    const std::string shown = uri ? uri : "";
    const bool elsewhere =
        !titled.home.empty() && !is_builtin_scheme(shown) && !same_origin(titled.home, shown);
    if (elsewhere) {
        if (!titled.own) {
            const char* title = gtk_window_get_title(titled.window);
            titled.own = title ? title : "";
        }
        gtk_window_set_title(titled.window, pop_up_title(shown, *titled.own).c_str());
    } else if (titled.own) {
        gtk_window_set_title(titled.window, titled.own->c_str());
        titled.own.reset();
    }
}

bool is_description_window(const ApplicationInterface& app, const std::string& label,
                           std::string& address) {
    for (const WindowSettings& settings : app.description().windows) {
        if (settings.label == label) {
            address = window_address(settings.url);
            return true;
        }
    }
    return false;
}

} // namespace

void name_origin_in_title(const ApplicationInterface& app, GtkWebviewWindow& window) {
    std::string address;
    if (!is_description_window(app, window.label(), address)) {
        return;
    }
    auto* titled = new TitledWindow{window.gtk_window(), {}, {}, {}};
    if (!is_builtin_scheme(address)) {
        titled->home = address;
    }
    WebKitWebView* view = window.web_view();
    g_object_set_data_full(G_OBJECT(view), titled_key, titled,
                           [](gpointer data) { delete static_cast<TitledWindow*>(data); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), titled);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), titled);
}

} // namespace shell
