#pragma once
// What pages may ask of the user: notifications, which only the application's own pages and
// the origins it names may show, and the requests for location, camera, microphone, screen,
// clipboard, pointer and storage access, which only the user grants, through a dialog, with
// the answer kept per origin where the user asks for that.

#include "shell/description.hpp"
#include "shell/module.hpp"
#include "site_permissions/desktop_notifications.hpp"
#include "site_permissions/remembered_answers.hpp"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class GtkWebviewWindow;

class SitePermissions : public std::enable_shared_from_this<SitePermissions> {
  public:
    // `notifying_addresses`: pages of these addresses' origins may show notifications, as
    // the built-in pages may, through `notifier`.
    SitePermissions(const ApplicationDescription& description,
                    const std::vector<std::string>& notifying_addresses,
                    std::shared_ptr<DesktopNotifier> notifier);

    // Takes the requests of the window's pages from now on.
    void watch(GtkWebviewWindow& window);

    bool may_notify(std::string_view origin) const;
    RememberedAnswers& remembered() { return remembered_; }
    DesktopNotifications& notifications() { return notifications_; }

  private:
    std::set<std::string, std::less<>> notifying_origins_;
    RememberedAnswers remembered_;
    DesktopNotifications notifications_;
};

// Refuses a frame of another origin than its page all that would ask the user. It must run
// first in every frame, before any other script could keep the functions it replaces.
PageScript frame_guard();

// "scheme://host[:port]" of an address, or empty for one without an origin of its own.
std::string origin_of(std::string_view uri);

} // namespace shell
