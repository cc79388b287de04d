#pragma once
// Reads JSON text as nlohmann's reader does, with long plain strings taken over whole.

#include <nlohmann/json.hpp>
#include <string_view>

namespace shell {

// The value of `text`, or a discarded value when it is not JSON. The same as
// nlohmann::json::parse(text, nullptr, false), only faster on long strings: the reader's
// per-character cost is what a call with a large string argument pays for.
nlohmann::json read_json(std::string_view text);

} // namespace shell
