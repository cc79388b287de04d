#include "shell/page_api.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "page_api_script.hpp"
#include "shell/json_text.hpp"

#include <string>

namespace shell {

std::string_view page_api_script() {
    static const std::string script = [] {
        std::string text(scripts::page_api);
        const auto fill = [&text](std::string_view placeholder, const std::string& value) {
            text.replace(text.find(placeholder), placeholder.size(), value);
        };
        fill("__CONNECT_FUNCTION__", json_text(connect_function));
        fill("__CONNECT_BYTES_FUNCTION__", json_text(connect_bytes_function));
        fill("__EVENT_DELIVERY__", json_text(event_delivery));
        fill("__COMMAND_NAME_REFUSAL__", json_text(command_name_refusal));
        fill("__LARGEST_CALL__", std::to_string(largest_call));
        fill("__TOO_LARGE_TEXT__", json_text(too_large_refusal("text")));
        fill("__TOO_LARGE_BYTES__", json_text(too_large_refusal("bytes")));
        return text;
    }();
    return script;
}

} // namespace shell
