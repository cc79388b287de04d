#pragma once
// The answer to a call as the bridge's page side reads it.

#include "shell/command.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// JSON text: whether the call succeeded, and the value or the error text. ASCII only,
// whatever the value holds. For answers that are not raw bytes. Each call has a reply message
// of its own, so the answer names no call.
std::string reply_text(const Reply& answer);

// The reply message's parameters, floating: a raw-bytes answer as its bare bytes ("ay"), a
// long string answer in valid UTF-8 as its own bytes ("(ay)"), both taken over, not copied;
// any other as its reply text ("s").
GVariant* reply_parameters(Reply answer);

} // namespace shell
