#include "pop_ups/clicked_links.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "command_bridge/command_bridge.hpp"

#include <memory>
#include <utility>

namespace shell {

namespace {

bool is_description_window(const ApplicationInterface& app, const std::string& label) {
    for (const WindowSettings& settings : app.description().windows) {
        if (settings.label == label) {
            return true;
        }
    }
    return false;
}

bool same_origin(const std::string& page, const std::string& address) {
    using Origin = std::unique_ptr<WebKitSecurityOrigin, decltype(&webkit_security_origin_unref)>;
    const Origin one(webkit_security_origin_new_for_uri(page.c_str()),
                     webkit_security_origin_unref);
    const Origin other(webkit_security_origin_new_for_uri(address.c_str()),
                       webkit_security_origin_unref);
    const GString_ptr one_text(one ? webkit_security_origin_to_string(one.get()) : nullptr);
    const GString_ptr other_text(other ? webkit_security_origin_to_string(other.get()) : nullptr);
    // An opaque origin (mailto:, data:) is never the page's own.
    return one_text && other_text && g_strcmp0(one_text.get(), other_text.get()) == 0;
}

// The module that opens links the user clicked to go elsewhere, if one takes this scheme.
Module* link_module_for(const ApplicationInterface& app, const std::string& address) {
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    if (!scheme) {
        return nullptr;
    }
    for (const auto& module : app.modules()) {
        if (module->external_address_command().empty()) {
            continue;
        }
        for (const std::string& taken : module->external_link_schemes()) {
            if (g_ascii_strcasecmp(taken.c_str(), scheme.get()) == 0) {
                return module.get();
            }
        }
    }
    return nullptr;
}

// Alt and Meta give a click a meaning of its own (the engine's download, the desktop's move).
constexpr guint not_for_us = GDK_MOD1_MASK | GDK_META_MASK;
// Super and Hyper do too, but the engine leaves them out of a navigation's modifiers: they
// are read from the press itself.
constexpr guint left_out_by_engine = GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_MOD4_MASK;

// What the shell's part in the page's process said the user's own click in the top-level
// document activated, since the user's last press: nothing else counts as the user's link.
struct Noted {
    std::string link;
    bool held_super = false; // or Hyper, at the user's last press
};

// A link the user clicked in the top-level document of a window of the description, aimed
// at a new window and leading to another origin: the engine says the user's input started the
// navigation, and the shell's own part in the page's process saw the engine's trusted click on
// that very link there, with the main button or a key, and neither Alt nor Super held.
Module* clicked_link_module(const ApplicationInterface& app, const GtkWebviewWindow& window,
                            WebKitNavigationAction* action, const std::string& address,
                            const Noted& clicked) {
    if (clicked.link.empty() || clicked.link != address || clicked.held_super ||
        !is_description_window(app, window.label()) ||
        webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        !webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_mouse_button(action) > 1 || // 0: a key activated it
        (webkit_navigation_action_get_modifiers(action) & not_for_us) != 0 ||
        same_origin(window.committed_uri(), address)) {
        return nullptr;
    }
    return link_module_for(app, address);
}

constexpr const char* noted_key = "shell-clicked-link";

Noted* noted(WebKitWebView* view) {
    return static_cast<Noted*>(g_object_get_data(G_OBJECT(view), noted_key));
}

gboolean on_press(GtkWidget* view, GdkEvent* event, gpointer) {
    GdkModifierType state{};
    if (Noted* clicked = noted(WEBKIT_WEB_VIEW(view));
        clicked && gdk_event_get_state(event, &state)) {
        clicked->held_super = (state & left_out_by_engine) != 0;
    }
    return FALSE;
}

gboolean on_page_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), link_click_message) != 0) {
        return FALSE;
    }
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        if (Noted* clicked = noted(view)) {
            clicked->link = g_variant_get_string(parameters, nullptr);
        }
    }
    return TRUE;
}

} // namespace

void watch_clicked_links(GtkWebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    g_object_set_data_full(G_OBJECT(view), noted_key, new Noted,
                           [](gpointer data) { delete static_cast<Noted*>(data); });
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), nullptr);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_press), nullptr);
}

void forget_clicked_link(WebKitWebView* view) {
    if (Noted* clicked = noted(view)) {
        clicked->link.clear();
    }
}

Module* take_clicked_link(const ApplicationInterface& app, const GtkWebviewWindow& window,
                          WebKitNavigationAction* action, const std::string& address) {
    Noted* noted_now = noted(window.web_view());
    const Noted clicked = noted_now ? std::exchange(*noted_now, {}) : Noted{};
    return clicked_link_module(app, window, action, address, clicked);
}

// Judged by the module's own scope, as the user's click, never by what the page may call.
void open_clicked_link(ApplicationInterface& app, const GtkWebviewWindow& window, Module& module,
                       const std::string& address) {
    call_for_page(app, window,
                  "plugin:" + std::string(module.name()) + "|" + module.external_address_command(),
                  nlohmann::json{{"url", address}}, Resolver([address](Reply reply) {
                      if (!reply.ok) {
                          g_message("not opening %s: %s", address.c_str(), reply.error.c_str());
                      }
                  }),
                  Judged::ByModuleScope);
}

} // namespace shell
