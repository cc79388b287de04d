#pragma once
// Pages' notifications shown on the desktop. A click on one raises the window it came from
// and reaches the page as the notification's `click`; a page closing its notification takes
// it off the desktop too.

#include "desktop/notifications.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <webkit2/webkit2.h>

namespace shell {

class DesktopNotifications {
  public:
    explicit DesktopNotifications(std::shared_ptr<DesktopNotifier> notifier);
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
    };

    void shown(std::uint32_t id, Shown entry);
    void clicked(std::uint32_t id, const std::string& activation_token);
    void closed_on_desktop(std::uint32_t id);
    void take_down(std::uint32_t id);

    std::shared_ptr<DesktopNotifier> notifier_;
    std::map<std::uint32_t, Shown> shown_;              // by the service's id
    std::set<WebKitNotification*> closed_before_shown_; // still held by their Notify call
};

} // namespace shell
