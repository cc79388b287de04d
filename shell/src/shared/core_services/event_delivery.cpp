#include "core_services/event_delivery.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "shell/json_text.hpp"

#include <string>

namespace shell {

std::string delivery_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<std::uint64_t>& listeners) {
    const nlohmann::json message = {
        {"event", event}, {"payload", payload}, {"listeners", listeners}};
    // Encoded twice: the inner call gives the message's JSON text, the outer one turns that text
    // into a quoted, escaped string literal for the script.
    const std::string detail = json_text(nlohmann::json(json_text(message)));
    return "document.dispatchEvent(new CustomEvent(" + json_text(event_delivery) +
           ", { detail: " + detail + " }));";
}

} // namespace shell
