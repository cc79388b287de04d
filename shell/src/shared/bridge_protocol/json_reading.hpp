#pragma once
// Reads JSON text as nlohmann's reader does, with long plain strings taken over whole.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace shell {

// The value of `text`, or a discarded value when it is not JSON; nothing when it nests arrays
// and objects deeper than `deepest`, which is found before anything is parsed. The same as
// nlohmann::json::parse(text, nullptr, false), only faster on long strings: the reader's
// per-character cost is what a call with a large string argument pays for.
std::optional<nlohmann::json> read_json(std::string_view text, int deepest);

// The same without a bound on nesting.
nlohmann::json read_json(std::string_view text);

} // namespace shell
