#include "bridge/reply_text.hpp"

#include "shell/gobject.hpp"
#include "shell/json_text.hpp"

#include <glib.h>

namespace shell {

std::string reply_text(const nlohmann::json& id, const Reply& answer) {
    // Written out rather than built as an object first: every call pays for this.
    std::string text = "{\"id\":" + json_text(id);
    if (!answer.ok) {
        text += ",\"ok\":false,\"error\":" + json_text(answer.error);
    } else if (answer.value.is_binary()) {
        const auto& bytes = answer.value.get_binary();
        GString_ptr encoded(g_base64_encode(bytes.data(), bytes.size()));
        text += ",\"ok\":true,\"bytes\":\"" + std::string(encoded.get()) + "\"";
    } else {
        text += ",\"ok\":true,\"value\":" + json_text(answer.value);
    }
    text += '}';
    return text;
}

} // namespace shell
