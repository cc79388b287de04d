#include "bridge_protocol/call_decoding.hpp"

#include "bridge_protocol/json_reading.hpp"

#include <cctype>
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

// A \uD800-\uDFFF escape that is not half of a pair: JavaScript strings may hold one, JSON
// text may not, and the page should hear that this is why its call was refused.
bool holds_lone_surrogate(std::string_view text) {
    const auto unit_at = [&](std::size_t at) -> long {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
            return -1;
        }
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
                return -1;
            }
        }
        return std::stol(std::string(text.substr(at + 2, 4)), nullptr, 16);
    };
    for (std::size_t at = 0; at + 1 < text.size();) {
        if (text[at] != '\\') {
            ++at;
            continue;
        }
        const long unit = unit_at(at);
        if (unit < 0xD800 || unit > 0xDFFF) {
            at += 2;
            continue;
        }
        const long next = unit_at(at + 6);
        if (unit > 0xDBFF || next < 0xDC00 || next > 0xDFFF) {
            return true;
        }
        at += 12;
    }
    return false;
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
        if (holds_lone_surrogate(text)) {
            return Error{
                "malformed command call: a string holds a lone surrogate, which is not text"};
        }
        return Error{"malformed command call: expected JSON text"};
    }
    return parse_call(parsed, bytes);
}

} // namespace shell
