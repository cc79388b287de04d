#include "bridge/reply_text.hpp"

#include "shell/json_text.hpp"

#include <memory>

namespace shell {

std::string reply_text(const nlohmann::json& id, const Reply& answer) {
    // Written out rather than built as an object first: every call pays for this.
    std::string text = "{\"id\":" + json_text(id);
    if (!answer.ok) {
        text += ",\"ok\":false,\"error\":" + json_text(answer.error);
    } else {
        text += ",\"ok\":true,\"value\":" + json_text(answer.value);
    }
    text += '}';
    return text;
}

GVariant* reply_parameters(const nlohmann::json& id, Reply answer) {
    if (!answer.ok || !answer.value.is_binary()) {
        return g_variant_new_string(reply_text(id, answer).c_str());
    }
    // The variant keeps the answer's own buffer, so the bytes are copied only as the message
    // is sent.
    auto held = std::make_unique<nlohmann::json::binary_t>(std::move(answer.value.get_binary()));
    const auto* data = held->data();
    const gsize size = held->size();
    return g_variant_new_from_data(
        G_VARIANT_TYPE_BYTESTRING, size ? data : nullptr, size, TRUE,
        [](gpointer held) { delete static_cast<nlohmann::json::binary_t*>(held); },
        held.release());
}

} // namespace shell
