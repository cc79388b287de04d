#include "bridge/call_decoding.hpp"

#include "bridge/json_reading.hpp"

#include <optional>

namespace shell {

namespace {

// Arguments deeper than any real call are refused before they are parsed: copying and
// printing a JSON value recurse, and a page could otherwise exhaust the stack.
constexpr int deepest_call = 128;

Result<ParsedCall> parse_call(nlohmann::json& message,
                              std::optional<std::span<const std::uint8_t>> bytes) {
    if (!message.is_object()) {
        return Error{"malformed command call: expected an object"};
    }
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) {
        return Error{std::string("malformed command call: ") + command_name_refusal};
    }
    ParsedCall call{cmd->get<std::string>(), nlohmann::json::object()};
    if (bytes) {
        call.payload = Bytes(bytes->begin(), bytes->end());
    } else if (auto args = message.find("args"); args != message.end()) {
        call.payload = std::move(*args);
    }
    return call;
}

} // namespace

Result<ParsedCall> decode_call(std::string_view text,
                               std::optional<std::span<const std::uint8_t>> bytes) {
    if (bytes && bytes->size() > largest_call) {
        return Error{too_large_refusal("bytes")};
    }
    if (text.size() > largest_call) {
        return Error{too_large_refusal("text")};
    }
    std::optional<nlohmann::json> read = read_json(text, deepest_call);
    if (!read) {
        return Error{"malformed command call: nested too deeply"};
    }
    nlohmann::json& parsed = *read;
    if (parsed.is_discarded()) {
        return Error{"malformed command call: expected JSON text"};
    }
    return parse_call(parsed, bytes);
}

} // namespace shell
