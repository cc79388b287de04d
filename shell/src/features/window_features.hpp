#pragma once
// What every window has beyond its page: the command bridge, pop-ups, downloads, site
// permissions, client certificates, the document watch, the origin in the title and the
// full-screen hint. They are attached here, in one place, and reach the application only
// through ApplicationInterface.

#include "application_interface.hpp"
#include "document_watch/document_watch.hpp"
#include "pop_ups/pop_up_rule.hpp"
#include "shell/module.hpp"

#include <memory>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

class ClientCertificates;
class SitePermissions;

class WindowFeatures {
  public:
    // Pages of `notifying_addresses`' origins may show notifications, as built-in pages may;
    // `ended` hears of every document that goes away. Both must outlive the features.
    WindowFeatures(ApplicationInterface& app, const std::vector<std::string>& notifying_addresses,
                   DocumentWatch::Ended ended);
    ~WindowFeatures();
    WindowFeatures(const WindowFeatures&) = delete;
    WindowFeatures& operator=(const WindowFeatures&) = delete;

    // What the features run in every frame of every page, before any other script.
    static std::vector<PageScript> page_scripts();
    // For each window the application makes, with the view of the page that opened it if any.
    void attach(const std::shared_ptr<GtkWebviewWindow>& window, WebKitWebView* opener);
    std::shared_ptr<DesktopNotifier> notifier();

  private:
    ApplicationInterface& app_;
    const std::vector<std::string>& notifying_addresses_;
    DocumentWatch documents_;
    PopUpRule pop_ups_; // of every window's pages; windows tell it of closing
    std::shared_ptr<DesktopNotifier> notifier_;
    std::shared_ptr<SitePermissions> site_permissions_; // made with the first window
    // The certificates chosen for sites, held for every window until the program ends.
    std::shared_ptr<ClientCertificates> client_certificates_;
};

} // namespace shell
