#include "window_features.hpp"

#include "client_certificates/client_certificates.hpp"
#include "command_bridge/command_bridge.hpp"
#include "desktop/notifications.hpp"
#include "downloads/downloads.hpp"
#include "full_screen/full_screen_hint.hpp"
#include "pop_ups/new_windows.hpp"
#include "pop_ups/origin_title.hpp"
#include "site_permissions/site_permissions.hpp"

#include <utility>

namespace shell {

WindowFeatures::WindowFeatures(ApplicationInterface& app,
                               const std::vector<std::string>& notifying_addresses,
                               DocumentWatch::Ended ended)
    : app_(app), notifying_addresses_(notifying_addresses), documents_(std::move(ended)) {}

WindowFeatures::~WindowFeatures() = default;

std::shared_ptr<DesktopNotifier> WindowFeatures::notifier() {
    if (!notifier_) {
        notifier_ = std::make_shared<DesktopNotifier>(notifier_identity(app_.description()));
    }
    return notifier_;
}

std::vector<PageScript> WindowFeatures::page_scripts() {
    return {frame_guard()};
}

void WindowFeatures::attach(const std::shared_ptr<GtkWebviewWindow>& window,
                            WebKitWebView* opener) {
    attach_command_bridge(app_, window);
    allow_new_windows(app_, pop_ups_, *window);
    name_origin_in_title(app_, *window);
    hint_at_full_screen(*window);
    watch_downloads(app_, *window, opener);
    if (!site_permissions_) {
        site_permissions_ =
            std::make_shared<SitePermissions>(app_.description(), notifying_addresses_, notifier());
    }
    site_permissions_->watch(*window);
    if (!client_certificates_) {
        client_certificates_ = std::make_shared<ClientCertificates>();
    }
    client_certificates_->watch(*window);
    documents_.watch(*window);
}

} // namespace shell
