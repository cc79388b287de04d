#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The script that hands an event to a document's listeners. It runs in the shell's script
// world and reaches the page API through a DOM event (bridge_messages.hpp's event_delivery)
// whose detail is the JSON text {event, payload, listeners}, so nothing about the delivery is
// exposed to the page's frames.
std::string delivery_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<std::uint64_t>& listeners);

} // namespace shell
