#pragma once
// Pages' notifications shown through the desktop's notification service on the session bus.
// A click on one raises the window it came from and reaches the page as the notification's
// `click`; a page closing its notification takes it off the desktop too.

#include "shell/gobject.hpp"

#include <functional>
#include <gio/gio.h>
#include <map>
#include <set>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class DesktopNotifications {
  public:
    // `app_name` and `desktop_entry` tell the service whose notifications these are.
    DesktopNotifications(std::string app_name, std::string desktop_entry);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Answers, soon and once, whether a notification service is there to show anything.
    void probe(std::function<void(bool)> answer);

    // Shows `notification` for the page in `view`.
    void show(WebKitWebView* view, WebKitNotification* notification);

  private:
    struct Shown {
        GRef<WebKitNotification> notification;
        GRef<WebKitWebView> view;
        std::string activation_token; // from the service, to hand the window the focus
    };

    GDBusConnection* bus();
    void capabilities_known(GVariant* reply);
    void shown(guint32 id, Shown entry);
    void take_down(guint32 id);
    static void on_signal(GDBusConnection*, const char*, const char*, const char* interface,
                          const char* signal, GVariant* parameters, gpointer self);

    std::string app_name_;
    std::string desktop_entry_;
    GRef<GDBusConnection> bus_;
    bool bus_tried_ = false;
    guint subscription_ = 0;
    bool body_markup_ = false;
    std::map<guint32, Shown> shown_;                    // by the service's id
    std::set<WebKitNotification*> closed_before_shown_; // still held by their Notify call
};

} // namespace shell
