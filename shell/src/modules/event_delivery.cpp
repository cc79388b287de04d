#include "modules/event_delivery.hpp"

namespace shell {

namespace {

std::string json_text(const nlohmann::json& value) {
    // ASCII only, so the text is also a valid script string literal whatever it holds.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string delivery_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<std::uint64_t>& listeners) {
    const nlohmann::json message = {
        {"event", event}, {"payload", payload}, {"listeners", listeners}};
    const std::string detail = json_text(nlohmann::json(json_text(message)));
    return "document.dispatchEvent(new CustomEvent(\"__shell:event\", { detail: " + detail +
           " }));";
}

} // namespace shell
