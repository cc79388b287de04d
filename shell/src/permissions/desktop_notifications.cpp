/*
 * Shows pages' notifications through the desktop's D-Bus service and carries clicks and closings
 * back to the page. show() sends Notify without waiting; the id in the reply goes to shown(),
 * which files the notification in shown_, where on_signal() and take_down() look it up. A page may
 * close a notification before its id is known, so closed_before_shown_ remembers it until the
 * reply. Where a notification already has its "closed" handler, this code disconnects that handler
 * before closing it, so its own close is not taken for the page's.
 */
#include "desktop_notifications.hpp"

#include <gdk/gdkx.h>
#include <memory>
#include <utility>

namespace shell {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr int reply_timeout_ms = 3000; // a page waits on it: a missing service must not hang it

// GDBus callbacks take one pointer: each call carries what its reply needs on the heap.
template <typename T> gpointer hand_over(T value) {
    return std::make_unique<T>(std::move(value)).release();
}
// T must be the type given to the matching hand_over(), and each pointer may be taken back once,
// since the result deletes it.
template <typename T> std::unique_ptr<T> take_back(gpointer data) {
    return std::unique_ptr<T>(static_cast<T*>(data));
}

// The click was the user's, so the window may take the focus: the service's activation token,
// where it sends one, says so; on X11 the server's time now does too, where a time from before
// the focus last moved would be ignored.
void raise_window(GtkWidget* top, const std::string& activation_token) {
    if (!GTK_IS_WINDOW(top) || !gtk_widget_get_visible(top)) {
        return;
    }
    GtkWindow* window = GTK_WINDOW(top);
    if (!activation_token.empty()) {
        gtk_window_set_startup_id(window, activation_token.c_str());
    }
    GdkWindow* surface = gtk_widget_get_window(top);
    if (surface && GDK_IS_X11_WINDOW(surface)) {
        gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
    } else {
        gtk_window_present(window);
    }
}

// Null stands for any failure, a timeout included; the error itself is dropped.
GVariant_ptr finish(GObject* bus, GAsyncResult* result) {
    return GVariant_ptr(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
}

} // namespace

DesktopNotifications::DesktopNotifications(std::string app_name, std::string desktop_entry)
    : app_name_(std::move(app_name)), desktop_entry_(std::move(desktop_entry)) {}

DesktopNotifications::~DesktopNotifications() {
    // The subscription holds a bare pointer to this object, so it must not outlive it; 0 means
    // none was made.
    if (bus_ && subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
    }
}

GDBusConnection* DesktopNotifications::bus() {
    // Connects on first use, blocking, and tries only once: after a failure, later calls return
    // null at once. The subscription names no signal, so on_signal() gets all of the interface's
    // signals and sorts them by name.
    if (!bus_tried_) {
        bus_tried_ = true;
        bus_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        if (bus_) {
            subscription_ = g_dbus_connection_signal_subscribe(
                bus_.get(), service, service, nullptr, service_path, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
        }
    }
    return bus_.get();
}

// Without a bus, `answer` runs before this returns. Otherwise it runs on the reply, after
// capabilities_known(), so a show() started from it already knows whether to escape the body.
void DesktopNotifications::probe(std::function<void(bool)> answer) {
    GDBusConnection* connection = bus();
    if (!connection) {
        answer(false);
        return;
    }
    struct Probe {
        DesktopNotifications* self;
        std::function<void(bool)> answer;
    };
    g_dbus_connection_call(
        connection, service, service_path, service, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, reply_timeout_ms, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            auto probe = take_back<Probe>(data);
            GVariant_ptr reply = finish(bus, result);
            if (reply) {
                probe->self->capabilities_known(reply.get());
            }
            probe->answer(reply != nullptr);
        },
        hand_over(Probe{this, std::move(answer)}));
}

void DesktopNotifications::capabilities_known(GVariant* reply) {
    GVariant_ptr capabilities(g_variant_get_child_value(reply, 0));
    gsize count = 0;
    // Frees the array alone: the strings belong to `capabilities`, which must outlive it.
    std::unique_ptr<const char*, GFree> names(g_variant_get_strv(capabilities.get(), &count));
    // Cleared first, so a repeated probe replaces the earlier finding: "body" with "body-markup"
    // gives true, "body" alone false.
    body_markup_ = false;
    for (gsize i = 0; i < count; ++i) {
        body_markup_ = body_markup_ || std::string_view(names.get()[i]) == "body-markup";
    }
}

void DesktopNotifications::show(WebKitWebView* view, WebKitNotification* notification) {
    GDBusConnection* connection = bus();
    if (!connection) {
        webkit_notification_close(notification);
        return;
    }
    // A service that reads markup in the body would take a page's text for markup.
    const char* body = webkit_notification_get_body(notification);
    // With markup on, the ampersand in "salt & pepper" is sent as an entity; otherwise the text
    // goes unchanged. Both branches allocate, so safe_body can free either.
    GString_ptr safe_body(body_markup_ ? g_markup_escape_text(body ? body : "", -1)
                                       : g_strdup(body ? body : ""));
    const char* title = webkit_notification_get_title(notification);

    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(desktop_entry_.c_str()));

    g_signal_connect(notification, "closed",
                     G_CALLBACK(+[](WebKitNotification* closed, gpointer data) {
                         // The page closed it (or we did, after the service had): take it off
                         // the desktop if it is still there.
                         auto* self = static_cast<DesktopNotifications*>(data);
                         for (const auto& [id, entry] : self->shown_) {
                             if (entry.notification.get() == closed) {
                                 // Erases the entry this loop stands on, so the loop must end
                                 // here. take_down() gets its own copy of the id, which it still
                                 // needs after the erase.
                                 self->take_down(id);
                                 return;
                             }
                         }
                         // No id yet: the pending Notify call holds a reference, which keeps this
                         // bare pointer valid until shown() erases it.
                         self->closed_before_shown_.insert(closed);
                     }),
                     this);

    // The 0 asks for a new notification rather than replacing one, and -1 leaves its time on
    // screen to the service. g_variant_new() consumes both builders.
    g_dbus_connection_call(
        connection, service, service_path, service, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, desktop_entry_.c_str(),
                      title ? title : "", safe_body.get(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, reply_timeout_ms, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            auto call = take_back<std::pair<DesktopNotifications*, Shown>>(data);
            GVariant_ptr reply = finish(bus, result);
            guint32 id = 0;
            if (reply) {
                g_variant_get(reply.get(), "(u)", &id);
            }
            call->first->shown(id, std::move(call->second));
        },
        hand_over(std::pair<DesktopNotifications*, Shown>{
            this, Shown{retain(notification), retain(view), {}}}));
}

void DesktopNotifications::shown(guint32 id, Shown entry) {
    WebKitNotification* notification = entry.notification.get();
    // True if the page closed it while Notify was under way. Erasing also keeps a later
    // notification at the same address from being mistaken for this one.
    const bool closed = closed_before_shown_.erase(notification) > 0;
    // A failed call arrives here as 0 too. The handler must go before the close, or it would put
    // the pointer back into closed_before_shown_ just before `entry` lets go of the object.
    if (id == 0) {
        // The service refused or was gone: the page learns it is not shown.
        g_signal_handlers_disconnect_by_data(notification, this);
        if (!closed) {
            webkit_notification_close(notification);
        }
        return;
    }
    // Filed even if already closed, because take_down() acts only on ids it finds in shown_.
    shown_.insert_or_assign(id, std::move(entry));
    if (closed) {
        take_down(id);
    }
}

void DesktopNotifications::take_down(guint32 id) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    g_signal_handlers_disconnect_by_data(found->second.notification.get(), this);
    shown_.erase(found);
    if (bus_) {
        // No reply is awaited; a NotificationClosed that comes back for this id finds no entry and
        // is ignored.
        g_dbus_connection_call(bus_.get(), service, service_path, service, "CloseNotification",
                               g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               reply_timeout_ms, nullptr, nullptr, nullptr);
    }
}

void DesktopNotifications::on_signal(GDBusConnection*, const char*, const char*, const char*,
                                     const char* signal, GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    const std::string_view name(signal);
    // The service's signals can concern other programs' notifications, so each branch acts only on
    // ids in shown_. Types are checked before unpacking because g_variant_get() needs a matching
    // format.
    if (name == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const char* token = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &token);
        if (auto found = self->shown_.find(id); found != self->shown_.end()) {
            // Copied, as `token` points into `parameters`; a later ActionInvoked uses it to raise
            // the window.
            found->second.activation_token = token;
        }
    } else if (name == "ActionInvoked" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        g_variant_get(parameters, "(u&s)", &id, nullptr);
        auto found = self->shown_.find(id);
        if (found == self->shown_.end()) {
            return;
        }
        Shown& entry = found->second;
        raise_window(gtk_widget_get_toplevel(GTK_WIDGET(entry.view.get())), entry.activation_token);
        webkit_notification_clicked(entry.notification.get());
    } else if (name == "NotificationClosed" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0;
        g_variant_get(parameters, "(uu)", &id, nullptr);
        auto found = self->shown_.find(id);
        if (found == self->shown_.end()) {
            return;
        }
        // Moved out so that the object survives the erase. With its handler still connected, the
        // close below would leave a stale pointer in closed_before_shown_.
        GRef<WebKitNotification> notification = std::move(found->second.notification);
        g_signal_handlers_disconnect_by_data(notification.get(), self);
        self->shown_.erase(found);
        webkit_notification_close(notification.get()); // the page hears its `close`
    }
}

} // namespace shell
