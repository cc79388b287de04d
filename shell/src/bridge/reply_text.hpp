#pragma once
// The text of a call's answer as the bridge's page side reads it.

#include "shell/command.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// JSON text: the page's id for the call, whether it succeeded, and the value (raw bytes as
// Base64 under "bytes") or the error text. ASCII only, whatever the value holds.
std::string reply_text(const nlohmann::json& id, const Reply& answer);

} // namespace shell
