#pragma once
// Reads the text of a command call as a page sent it, before anyone judges or runs it.

#include "bridge_protocol/bridge_messages.hpp"
#include "shell/command.hpp"
#include "shell/result.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct ParsedCall {
    std::string command;
    Payload payload;
};

// `text` is the call's text as the page side sent it: JSON with the command name and its
// arguments. `bytes`, when the call has them, are its raw-bytes payload, which then stands for
// the arguments. Errors are the texts the page sees.
Result<ParsedCall> decode_call(std::string_view text,
                               std::optional<std::span<const std::uint8_t>> bytes = std::nullopt);

} // namespace shell
