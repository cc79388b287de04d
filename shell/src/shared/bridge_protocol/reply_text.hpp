#pragma once
// The answer to a call as the bridge's page side reads it.

#include "shell/command.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// JSON text: the page's id for the call, whether it succeeded, and the value or the error
// text. ASCII only, whatever the value holds. For answers that are not raw bytes.
std::string reply_text(const nlohmann::json& id, const Reply& answer);

// The reply message's parameters, floating: a raw-bytes answer as its bare bytes ("ay"), a
// long string answer in valid UTF-8 as its own bytes ("(ay)"), both taken over, not copied;
// any other as its reply text ("s").
GVariant* reply_parameters(const nlohmann::json& id, Reply answer);

} // namespace shell
