#pragma once
// Reads the text of a command call as a page sent it, before anyone judges or runs it.

#include "shell/command.hpp"
#include "shell/result.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The most text one call may have: more than any real argument needs (an image of a few
// thousand pixels square as Base64), and little enough that a page cannot make the
// process copy and parse hundreds of megabytes. Longer calls are refused unread.
inline constexpr std::size_t largest_call = 16 * 1024 * 1024;

struct ParsedCall {
    std::string command;
    Payload payload;
};

struct DecodedCall {
    // The page's own number for the call, so that even a refusal finds its promise; null
    // when the text does not give one.
    nlohmann::json id;
    Result<ParsedCall> call;
};

// `text` is the call's text as the page side sent it: JSON with the page's id first, the
// command name and its arguments (or Base64 bytes). Errors are the texts the page sees.
DecodedCall decode_call(std::string_view text);

} // namespace shell
