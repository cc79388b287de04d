#pragma once
// JSON text for scripts and replies: invalid UTF-8 is replaced rather than thrown over, and
// the text is ASCII only, so it is also a valid script string literal whatever it holds.

#include <nlohmann/json.hpp>
#include <string>

namespace shell {

inline std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace shell
