#include "shell/page_api.hpp"

#include "bridge/bridge_messages.hpp"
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
        fill("__LARGEST_CALL__", std::to_string(largest_call));
        fill("__TOO_LARGE_TEXT__", json_text(too_large_refusal("text")));
        fill("__TOO_LARGE_BYTES__", json_text(too_large_refusal("bytes")));
        return text;
    }();
    return script;
}

} // namespace shell
