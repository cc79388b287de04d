#include "bridge_protocol/reply_text.hpp"

#include "bridge_protocol/byte_scan.hpp"
#include "shell/json_text.hpp"

#include <cstring>
#include <glib.h>
#include <memory>
#include <string_view>

namespace shell {

namespace {

constexpr std::size_t long_string_answer = 4096;

// A string as json_text writes it, without its per-byte cost on the long runs that need no
// escaping: those are copied whole, the rest between them is left to json_text. UTF-8 never
// uses ASCII bytes inside a character, so no character is cut.
void append_string(std::string& text, std::string_view value) {
    text += '"';
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t end = byte_scan::escape_stop(value, at);
        text.append(value, at, end - at);
        at = end;
        while (end < value.size() && byte_scan::escape_stop(value, end) == end) {
            ++end;
        }
        if (end > at) {
            const std::string escaped = json_text(std::string(value.substr(at, end - at)));
            text.append(escaped, 1, escaped.size() - 2);
            at = end;
        }
    }
    text += '"';
}

void append_value(std::string& text, const nlohmann::json& value) {
    if (value.is_string()) {
        append_string(text, value.get_ref<const std::string&>());
    } else if (value.is_object()) {
        text += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            text += first ? "" : ",";
            first = false;
            append_string(text, key);
            text += ':';
            append_value(text, member);
        }
        text += '}';
    } else if (value.is_array()) {
        text += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            text += i ? "," : "";
            append_value(text, value[i]);
        }
        text += ']';
    } else {
        text += json_text(value);
    }
}

} // namespace

std::string reply_text(const Reply& answer) {
    // Written out rather than built as an object first: every call pays for this.
    std::string text;
    // A long string answer is written once, into a buffer that already fits it.
    const std::size_t said = !answer.ok ? answer.error.size()
                             : answer.value.is_string()
                                 ? answer.value.get_ref<const std::string&>().size()
                                 : 0;
    text.reserve(said + 64);
    if (!answer.ok) {
        text += "{\"ok\":false,\"error\":";
        append_string(text, answer.error);
    } else {
        text += "{\"ok\":true,\"value\":";
        append_value(text, answer.value);
    }
    text += '}';
    return text;
}

// The variant keeps `held`'s own buffer, so the answer is copied only as the message is sent.
template <typename Buffer>
GVariant* variant_of(const GVariantType* type, std::unique_ptr<Buffer> held, std::size_t size) {
    const auto* data = held->data();
    return g_variant_new_from_data(
        type, size ? data : nullptr, size, TRUE,
        [](gpointer held) { delete static_cast<Buffer*>(held); }, held.release());
}

// Whether a string answer goes as its own bytes: long enough that the reply text's escaping
// and the page's parsing of it would cost, and valid UTF-8 without NUL, which the page side
// reads it as.
bool goes_as_its_bytes(const Reply& answer) {
    if (!answer.ok || !answer.value.is_string()) {
        return false;
    }
    const auto& value = answer.value.get_ref<const std::string&>();
    return value.size() >= long_string_answer &&
           (byte_scan::is_ascii(value) ? std::memchr(value.data(), '\0', value.size()) == nullptr
                                       : g_utf8_validate_len(value.data(), value.size(), nullptr));
}

GVariant* reply_parameters(Reply answer) {
    if (goes_as_its_bytes(answer)) {
        // "(ay)" with its one member is serialised as that member alone.
        auto held = std::make_unique<std::string>(std::move(answer.value.get_ref<std::string&>()));
        const std::size_t size = held->size();
        return variant_of(G_VARIANT_TYPE("(ay)"), std::move(held), size);
    }
    if (!answer.ok || !answer.value.is_binary()) {
        auto text = std::make_unique<std::string>(reply_text(answer));
        const std::size_t size = text->size() + 1; // a string variant holds its NUL
        return variant_of(G_VARIANT_TYPE_STRING, std::move(text), size);
    }
    auto held = std::make_unique<nlohmann::json::binary_t>(std::move(answer.value.get_binary()));
    const std::size_t size = held->size();
    return variant_of(G_VARIANT_TYPE_BYTESTRING, std::move(held), size);
}

} // namespace shell
