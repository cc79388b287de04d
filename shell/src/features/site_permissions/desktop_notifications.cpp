#include "site_permissions/desktop_notifications.hpp"

#include <gdk/gdkx.h>
#include <utility>

namespace shell {

namespace {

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

} // namespace

DesktopNotifications::DesktopNotifications(std::shared_ptr<DesktopNotifier> notifier)
    : notifier_(std::move(notifier)) {}

DesktopNotifications::~DesktopNotifications() {
    for (auto& [id, entry] : shown_) {
        g_signal_handlers_disconnect_by_data(entry.notification.get(), this);
    }
}

void DesktopNotifications::probe(std::function<void(bool)> answer) {
    notifier_->probe(std::move(answer));
}

void DesktopNotifications::show(WebKitWebView* view, WebKitNotification* notification) {
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    g_signal_connect(notification, "closed",
                     G_CALLBACK(+[](WebKitNotification* closed, gpointer data) {
                         // The page closed it (or we did, after the service had): take it off
                         // the desktop if it is still there.
                         auto* self = static_cast<DesktopNotifications*>(data);
                         for (const auto& [id, entry] : self->shown_) {
                             if (entry.notification.get() == closed) {
                                 self->take_down(id);
                                 return;
                             }
                         }
                         self->closed_before_shown_.insert(closed);
                     }),
                     this);
    // Held by the call until the service has answered.
    auto entry = std::make_shared<Shown>(Shown{retain(notification), retain(view)});
    notifier_->show(Notice{title ? title : "", body ? body : "", {}, std::nullopt, true}, 0,
                    [this, entry](std::uint32_t id) { shown(id, std::move(*entry)); },
                    {[this](std::uint32_t id, const std::string& token) { clicked(id, token); },
                     [this](std::uint32_t id) { closed_on_desktop(id); }});
}

void DesktopNotifications::shown(std::uint32_t id, Shown entry) {
    WebKitNotification* notification = entry.notification.get();
    const bool closed = closed_before_shown_.erase(notification) > 0;
    if (id == 0) {
        // The service refused or was gone: the page learns it is not shown.
        g_signal_handlers_disconnect_by_data(notification, this);
        if (!closed) {
            webkit_notification_close(notification);
        }
        return;
    }
    shown_.insert_or_assign(id, std::move(entry));
    if (closed) {
        take_down(id);
    }
}

void DesktopNotifications::clicked(std::uint32_t id, const std::string& activation_token) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    const Shown& entry = found->second;
    raise_window(gtk_widget_get_toplevel(GTK_WIDGET(entry.view.get())), activation_token);
    webkit_notification_clicked(entry.notification.get());
}

void DesktopNotifications::closed_on_desktop(std::uint32_t id) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    GRef<WebKitNotification> notification = std::move(found->second.notification);
    g_signal_handlers_disconnect_by_data(notification.get(), this);
    shown_.erase(found);
    webkit_notification_close(notification.get()); // the page hears its `close`
}

void DesktopNotifications::take_down(std::uint32_t id) {
    auto found = shown_.find(id);
    if (found == shown_.end()) {
        return;
    }
    g_signal_handlers_disconnect_by_data(found->second.notification.get(), this);
    shown_.erase(found);
    notifier_->close(id);
}

} // namespace shell
