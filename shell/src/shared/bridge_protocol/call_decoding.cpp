#include "bridge_protocol/call_decoding.hpp"

#include "bridge_protocol/json_reading.hpp"

#include <cctype>
#include <optional>

namespace shell {

namespace {

// Arguments deeper than any real call are refused before they are parsed: copying and
// printing a JSON value recurse, and a page could otherwise exhaust the stack.
constexpr int deepest_call = 128;

// The id of a call too deep to parse whole, so that its refusal still settles the page's
// promise. The page puts the id first; the reader stops there, or where nesting begins.
nlohmann::json leading_call_id(std::string_view text) {
    struct IdReader : nlohmann::json_sax<nlohmann::json> {
        int depth = 0;
        bool at_id = false;
        nlohmann::json id;

        bool scalar(nlohmann::json value) {
            if (depth == 1 && at_id && (value.is_number() || value.is_string())) {
                id = std::move(value);
                return false;
            }
            at_id = false;
            return true;
        }
        bool null() override { return scalar(nullptr); }
        bool boolean(bool) override { return scalar(nullptr); }
        bool number_integer(number_integer_t v) override { return scalar(v); }
        bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
        bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
        bool string(string_t& v) override { return scalar(v); }
        bool binary(binary_t&) override { return scalar(nullptr); }
        bool start_object(std::size_t) override { return ++depth == 1; }
        bool key(string_t& name) override {
            at_id = name == "id";
            return true;
        }
        bool end_object() override { return false; }
        bool start_array(std::size_t) override { return false; }
        bool end_array() override { return false; }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception&) override {
            return false;
        }
    } reader;
    nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, false);
    return reader.id;
}

// The page's own number for the call, so its reply finds the promise; anything else is null.
nlohmann::json call_id(const nlohmann::json& message) {
    if (!message.is_object()) {
        return nullptr;
    }
    auto id = message.find("id");
    return id != message.end() && (id->is_number() || id->is_string()) ? *id : nullptr;
}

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

DecodedCall decode_call(std::string_view text, std::optional<std::span<const std::uint8_t>> bytes) {
    if (bytes && bytes->size() > largest_call) {
        return {leading_call_id(text), Error{too_large_refusal("bytes")}};
    }
    if (text.size() > largest_call) {
        return {leading_call_id(text), Error{too_large_refusal("text")}};
    }
    std::optional<nlohmann::json> read = read_json(text, deepest_call);
    if (!read) {
        return {leading_call_id(text), Error{"malformed command call: nested too deeply"}};
    }
    nlohmann::json& parsed = *read;
    if (parsed.is_discarded()) {
        if (holds_lone_surrogate(text)) {
            return {leading_call_id(text),
                    Error{"malformed command call: a string holds a lone surrogate, which is "
                          "not text"}};
        }
        return {nullptr, Error{"malformed command call: expected JSON text"}};
    }
    return {call_id(parsed), parse_call(parsed, bytes)};
}

} // namespace shell
