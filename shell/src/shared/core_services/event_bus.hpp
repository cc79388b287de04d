#pragma once
// The application's event bus: pages register listeners through the event module, and pages
// and the shell itself send events that reach them.

#include "core_services/event_delivery.hpp"
#include "core_services/listeners.hpp"
#include "shell/access.hpp"
#include "shell/application.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class EventBus {
  public:
    Result<void> listen(const access::Caller& caller, Listener listener);
    void unlisten(const access::Caller& caller, std::string_view event, std::uint64_t id);
    void forget(std::string_view webview) { table_.drop(webview); }

    // Delivers to every web view holding listeners that hear it (see ListenerTable). Reaching
    // nobody is not an error: a page may send before anyone listens.
    void emit(const Application& app, std::string_view event, const nlohmann::json& payload,
              const std::optional<std::string>& to = std::nullopt) const;

    // Whether an event sent to `to` would reach anyone now.
    bool heard(std::string_view event, const std::optional<std::string>& to) const {
        return !table_.recipients(event, to).empty();
    }

  private:
    ListenerTable table_;
};

} // namespace shell
