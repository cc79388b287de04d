#include "greet.hpp"

#include <charconv>
#include <variant>

namespace assistant {

namespace {

constexpr std::string_view command_name = "greet";
constexpr std::string_view argument_key = "name";

// How a value that is not a string is described in the error text.
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: {
        char digits[400];
        auto end = std::to_chars(digits, digits + sizeof digits, value.get<double>(),
                                 std::chars_format::fixed)
                       .ptr;
        return "floating point `" + std::string(digits, end) + "`";
    }
    case nlohmann::json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

std::string invalid_args(const std::string& reason) {
    return "invalid args `" + std::string(argument_key) + "` for command `" +
           std::string(command_name) + "`: " + reason;
}

} // namespace

bool greetHandler(shell::Invocation& call) {
    if (call.command != command_name) {
        return false;
    }
    const auto* arguments = std::get_if<nlohmann::json>(&call.payload);
    if (arguments == nullptr) {
        call.resolver.reject(invalid_args("command " + std::string(command_name) +
                                          " expected a value for key " + std::string(argument_key) +
                                          " but the IPC call used a bytes payload"));
        return true;
    }
    if (!arguments->is_object() || !arguments->contains(argument_key)) {
        call.resolver.reject(invalid_args("command " + std::string(command_name) +
                                          " missing required key " + std::string(argument_key)));
        return true;
    }
    const nlohmann::json& name = arguments->at(argument_key);
    if (!name.is_string()) {
        call.resolver.reject(
            invalid_args("invalid type: " + describe(name) + ", expected a borrowed string"));
        return true;
    }
    call.resolver.resolve("Hello, " + name.get<std::string>() + "! You've been greeted from C++!");
    return true;
}

} // namespace assistant
