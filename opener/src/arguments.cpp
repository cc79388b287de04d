/*
 * Turns members of a JSON call payload into typed values, or into error texts for the page. The
 * three public readers go through member(), which separates a bytes payload (an error), an absent
 * key (a null pointer) and a present one (a pointer to the value). Each reader then decides what
 * absence means and checks the type, while invalid() puts the same prefix, with key and command,
 * before each reason.
 */
#include "arguments.hpp"

namespace opener {

namespace {
constexpr std::string_view kExpectText = "a string";
constexpr std::string_view kExpectList = "a sequence";

std::string type_error(const nlohmann::json& found, std::string_view expected) {
    return "invalid type: " + describe_value(found) + ", expected " + std::string(expected);
}
} // namespace

std::string describe_value(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
        // dump() adds the quotes and escapes, so the text ab is named as string "ab".
        return "string " + value.dump();
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    default:
        return "bytes";
    }
}

// For open_path with the number 5 under "path", the full text is: invalid args `path` for command
// `open_path`: invalid type: integer `5`, expected a string.
shell::Error Arguments::invalid(std::string_view key, std::string reason) const {
    return {"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason};
}

shell::Result<const nlohmann::json*> Arguments::member(std::string_view key) const {
    const auto* json = std::get_if<nlohmann::json>(&payload_);
    if (json == nullptr) {
        return invalid(key, "command " + command_ + " expected a value for key " +
                                std::string(key) + " but the IPC call used a bytes payload");
    }
    // A list or a bare value has no named members, so every key counts as absent here instead of
    // giving a type error.
    if (!json->is_object()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    auto found = json->find(key);
    // The pointer leads into the payload, which this class holds only by reference, so the payload
    // must outlive it.
    return found == json->end() ? nullptr : &*found;
}

shell::Result<std::string> Arguments::text(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return shell::Error{found.error()};
    }
    const nlohmann::json* value = found.value();
    if (value == nullptr) {
        return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    }
    // A JSON null is present, not absent, so it fails here with "invalid type: null, expected a
    // string"; optional_text() accepts it instead.
    if (!value->is_string()) {
        return invalid(key, type_error(*value, kExpectText));
    }
    return value->get<std::string>();
}

shell::Result<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return shell::Error{found.error()};
    }
    const nlohmann::json* value = found.value();
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>();
    }
    if (!value->is_string()) {
        return invalid(key, type_error(*value, kExpectText));
    }
    return std::optional<std::string>(value->get<std::string>());
}

shell::Result<std::vector<std::string>> Arguments::text_list(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return shell::Error{found.error()};
    }
    const nlohmann::json* value = found.value();
    if (value == nullptr) {
        return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    }
    if (!value->is_array()) {
        return invalid(key, type_error(*value, kExpectList));
    }
    std::vector<std::string> items;
    for (const auto& item : *value) {
        // One wrong item fails the whole list, and the error gives its type but not its position.
        // An empty array passes and gives an empty list.
        if (!item.is_string()) {
            return invalid(key, type_error(item, kExpectText));
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

} // namespace opener
