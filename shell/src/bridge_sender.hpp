#pragma once
// Windows that a page opens run on their opener's page scripts, so their calls reach the
// opener's bridge handler too. Each document's bridge carries a token of its own, which
// pages cannot read; this finds the window whose document holds it.

#include "application_interface.hpp"
#include "webview_window.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shell {

class BridgeSenders {
  public:
    using Found = std::function<void(const std::shared_ptr<GtkWebviewWindow>&)>;

    // Calls `found` on the main thread, at once or later, with the window sharing `owner`'s
    // page scripts whose document holds `token`, or with null when none does.
    void find(const ApplicationInterface& app, const std::shared_ptr<GtkWebviewWindow>& owner,
              const std::string& token, Found found);

  private:
    // The last token each window's document showed; a token never moves to another window.
    std::shared_ptr<std::map<std::string, std::string>> known_ =
        std::make_shared<std::map<std::string, std::string>>();
};

} // namespace shell
