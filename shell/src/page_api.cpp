/*
 * Builds the page script once, on first use, writing largest_call in decimal over the
 * placeholder's first occurrence; later calls view that same static string.
 */
#include "shell/page_api.hpp"

#include "bridge/call_decoding.hpp"
#include "page_api_script.hpp"

#include <string>

namespace shell {

std::string_view page_api_script() {
    static const std::string script = [] {
        std::string text(scripts::page_api);
        constexpr std::string_view placeholder = "__LARGEST_CALL__";
        text.replace(text.find(placeholder), placeholder.size(), std::to_string(largest_call));
        return text;
    }();
    return script;
}

} // namespace shell
