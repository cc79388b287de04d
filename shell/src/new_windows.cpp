#include "new_windows.hpp"

#include "bridge/bridge_messages.hpp"
#include "command_bridge.hpp"
#include "pop_up_title.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

namespace {

constexpr std::string_view label_prefix = "popup-";

struct Opener {
    Application::Impl* app;
    std::string label;
};

// What the shell's part in the page's process said the user's own click in the top-level
// document activated, since the user's last press: nothing else counts as the user's link.
struct ClickedLink {
    Application::Impl* app;
    std::string address;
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
        if (g_ascii_strcasecmp(scheme.get(), std::string(known).c_str()) == 0) {
            return true;
        }
    }
    return false;
}

void open_elsewhere(Application::Impl& app, const GtkWebviewWindow& opener,
                    const std::string& address) {
    for (const auto& module : app.modules) {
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

bool is_description_window(const Application::Impl& app, const std::string& label) {
    for (const WindowSettings& settings : app.description.windows) {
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
Module* link_module_for(const Application::Impl& app, const std::string& address) {
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    if (!scheme) {
        return nullptr;
    }
    for (const auto& module : app.modules) {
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

// A link the user clicked in the top-level document of a window of the description, aimed
// at a new window and leading to another origin: the engine says the user's input started the
// navigation, and the shell's own part in the page's process saw the engine's trusted click on
// that very link there, with the main button or a key, and neither Alt nor Super held.
Module* clicked_link_module(const Application::Impl& app, const GtkWebviewWindow& window,
                            WebKitNavigationAction* action, const std::string& address,
                            const std::string& clicked) {
    constexpr guint not_for_us =
        GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_MOD4_MASK;
    if (clicked.empty() || clicked != address || !is_description_window(app, window.label()) ||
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

// Judged by the module's own scope, as the user's click, never by what the page may call.
void open_clicked_link(Application::Impl& app, const GtkWebviewWindow& window, Module& module,
                       const std::string& address) {
    const std::string key =
        "plugin:" + std::string(module.name()) + "|" + module.external_address_command();
    ModuleCall call{module.external_address_command(),
                    nlohmann::json{{"url", address}},
                    access::Caller{window.label(), window.label(), window.committed_uri(), false},
                    Resolver([address](Reply reply) {
                        if (!reply.ok) {
                            g_message("not opening %s: %s", address.c_str(), reply.error.c_str());
                        }
                    }),
                    nullptr,
                    app.access_rules().module_scope(module.name()),
                    app.handle()};
    try {
        if (!module.handle(call)) {
            call.resolver.reject("Command " + key + " not found");
        }
    } catch (const std::exception& error) {
        g_warning("command %s failed: %s", key.c_str(), error.what());
    }
}

ClickedLink& clicked_link_of(WebKitWebView* view) {
    return *static_cast<ClickedLink*>(g_object_get_data(G_OBJECT(view), "shell-clicked-link"));
}

gboolean on_page_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), link_click_message) != 0) {
        return FALSE;
    }
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        clicked_link_of(view).address = g_variant_get_string(parameters, nullptr);
    }
    return TRUE;
}

std::string free_label(const Application::Impl& app) {
    static unsigned next = 1;
    std::string label;
    do {
        label = std::string(label_prefix) + std::to_string(next++);
    } while (app.windows.contains(label));
    return label;
}

GtkWebviewWindow* window_labelled(const Application::Impl& app, const std::string& label) {
    auto found = app.windows.find(label);
    return found == app.windows.end() ? nullptr : found->second.get();
}

void on_ready_to_show(WebKitWebView* view, gpointer data) {
    const auto& popup = *static_cast<Opener*>(data);
    GtkWebviewWindow* window = window_labelled(*popup.app, popup.label);
    if (!window) {
        return;
    }
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    if (asked.width > 0 && asked.height > 0) {
        gtk_window_resize(window->gtk_window(), asked.width, asked.height);
    }
    WindowSettings shown;
    shown.label = popup.label;
    window->show(shown);
}

void on_close(WebKitWebView*, gpointer data) {
    const auto& popup = *static_cast<Opener*>(data);
    if (GtkWebviewWindow* window = window_labelled(*popup.app, popup.label)) {
        gtk_widget_destroy(GTK_WIDGET(window->gtk_window()));
    }
}

void retitle(WebKitWebView* view, const Opener& popup) {
    GtkWebviewWindow* window = window_labelled(*popup.app, popup.label);
    if (!window) {
        return;
    }
    const char* title = webkit_web_view_get_title(view);
    const std::string& address = window->address_before_commit();
    gtk_window_set_title(window->gtk_window(), pop_up_title(address, title ? title : "").c_str());
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    retitle(view, *static_cast<Opener*>(data));
}

// Connected after the window's own handler, so the committed address is the new page's.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        retitle(view, *static_cast<Opener*>(data));
    }
}

void connect(WebKitWebView* view, const char* signal, GCallback handler, Opener opener) {
    g_signal_connect_data(
        view, signal, handler, new Opener(std::move(opener)),
        [](gpointer data, GClosure*) { delete static_cast<Opener*>(data); }, GConnectFlags{});
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    const auto& asking = *static_cast<Opener*>(data);
    Application::Impl& app = *asking.app;
    GtkWebviewWindow* opener = window_labelled(app, asking.label);
    if (!opener) {
        return nullptr;
    }
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string address = uri ? uri : "";
    // The engine decides natively whether the user's input started this; a page cannot fake
    // that, and with no view given back its window.open() returns null.
    const bool user_gesture = webkit_navigation_action_is_user_gesture(action) == TRUE;
    const std::string clicked = std::exchange(clicked_link_of(view).address, {});
    if (Module* module = clicked_link_module(app, *opener, action, address, clicked)) {
        if (app.pop_ups.may_hand_off(user_gesture)) {
            open_clicked_link(app, *opener, *module, address);
        }
        return nullptr;
    }
    if (!engine_shows(address)) {
        if (app.pop_ups.may_hand_off(user_gesture)) {
            open_elsewhere(app, *opener, address);
        }
        return nullptr;
    }
    if (!app.pop_ups.may_open(asking.label, user_gesture)) {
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
    auto popup = app.add_window(settings, view);
    app.announce_window(*popup);
    // Its first page is judged as the opener's navigation, which it is.
    popup->set_opener_uri(opener->committed_uri());
    GtkWindow* window = popup->gtk_window();
    gtk_window_set_transient_for(window, opener->gtk_window());
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    WebKitWebView* popup_view = popup->web_view();
    connect(popup_view, "ready-to-show", G_CALLBACK(on_ready_to_show), {&app, settings.label});
    connect(popup_view, "close", G_CALLBACK(on_close), {&app, settings.label});
    connect(popup_view, "notify::title", G_CALLBACK(on_title), {&app, settings.label});
    connect(popup_view, "load-changed", G_CALLBACK(on_load_changed), {&app, settings.label});
    retitle(popup_view, {&app, settings.label});
    app.pop_ups.opened(asking.label, settings.label);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            const auto& closing = *static_cast<Opener*>(data);
            closing.app->pop_ups.closed(closing.label);
        }),
        new Opener{&app, settings.label},
        [](gpointer data, GClosure*) { delete static_cast<Opener*>(data); }, GConnectFlags{});
    app.emit(RunEventKind::WindowCreated, settings.label);
    return GTK_WIDGET(popup_view);
}

// Runs before the engine hands the event to the page, so the page's handlers see it counted.
gboolean on_user_input(GtkWidget*, GdkEvent* event, gpointer data) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
        auto& clicked = *static_cast<ClickedLink*>(data);
        clicked.address.clear();
        clicked.app->pop_ups.user_input();
    }
    return FALSE;
}

} // namespace

void allow_new_windows(Application::Impl& app, GtkWebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    auto* clicked = new ClickedLink{&app, {}};
    g_object_set_data_full(G_OBJECT(view), "shell-clicked-link", clicked,
                           [](gpointer data) { delete static_cast<ClickedLink*>(data); });
    connect(view, "create", G_CALLBACK(on_create), {&app, window.label()});
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), nullptr);
    for (const char* signal : {"button-press-event", "key-press-event", "touch-event"}) {
        g_signal_connect(view, signal, G_CALLBACK(on_user_input), clicked);
    }
}

} // namespace shell
