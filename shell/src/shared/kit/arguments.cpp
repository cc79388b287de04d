/*
 * Reads typed values out of a command's payload and words the errors for values that do not fit.
 * Lookups start in member(), which tells a payload of raw bytes from an absent key; required()
 * then makes absence an error, while the optional readers and value() accept it. The system_
 * readers add a check for NUL characters on top of the plain text ones. Values are copied out, and
 * the first problem found ends the read.
 */
#include "shell/arguments.hpp"

#include <charconv>
#include <cmath>

namespace shell {

namespace {

// 9007199254740991, the last whole number before doubles begin to skip some: 2^53 + 1 has no
// double of its own and rounds to 2^53.
constexpr std::uint64_t largest_exact_whole = (std::uint64_t{1} << 53) - 1;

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
    case nlohmann::json::value_t::number_float: {
        // Plain decimal notation, as the number reads on the page: 1e21 is 1000000000000000000000.
        char digits[400];
        // The result's error code need not be looked at because the buffer is large enough: the
        // longest fixed forms belong to tiny numbers, and 5e-324 takes 326 characters.
        char* end = std::to_chars(digits, digits + sizeof digits, value.get<double>(),
                                  std::chars_format::fixed)
                        .ptr;
        return "floating point `" + std::string(digits, end) + "`";
    }
    case nlohmann::json::value_t::string:
        // Quotes and escapes the text. The replace handler matters for invalid UTF-8, on which
        // dump would throw by default while an error is being worded.
        return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    default:
        return "bytes";
    }
}

Error Arguments::invalid(std::string_view key, std::string reason) const {
    return {"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason};
}

// Has three outcomes: an error for a bytes payload, a null pointer when the key is absent or the
// payload is no object, and otherwise a pointer into the payload itself, not a copy. Callers must
// test for the null pointer or go through required().
Result<const nlohmann::json*> Arguments::member(std::string_view key) const {
    const auto* json = std::get_if<nlohmann::json>(&payload_);
    if (json == nullptr) {
        return invalid(key, "command " + command_ + " expected a value for key " +
                                std::string(key) + " but the IPC call used a bytes payload");
    }
    if (!json->is_object()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    auto found = json->find(key);
    return found == json->end() ? nullptr : &*found;
}

Result<const nlohmann::json*> Arguments::required(std::string_view key) const {
    auto found = member(key);
    // Only an absent key is caught. A key holding JSON null passes, and the caller's type check
    // then reports "invalid type: null".
    if (found && found.value() == nullptr) {
        return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    }
    return found;
}

Result<std::string> Arguments::text(std::string_view key, std::string_view expected) const {
    auto found = required(key);
    if (!found) {
        return Error{found.error()};
    }
    if (!found.value()->is_string()) {
        return invalid(key, type_error(*found.value(), expected));
    }
    return found.value()->get<std::string>();
}

Result<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return Error{found.error()};
    }
    const nlohmann::json* value = found.value();
    // The null pointer has to be tested first, as is_null() would otherwise read through it.
    // Absent and null both give an empty optional, whereas an empty string is a value.
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>();
    }
    if (!value->is_string()) {
        return invalid(key, type_error(*value, "a string"));
    }
    return std::optional<std::string>(value->get<std::string>());
}

Result<std::vector<std::string>> Arguments::text_list(std::string_view key) const {
    auto found = required(key);
    if (!found) {
        return Error{found.error()};
    }
    const nlohmann::json& list = *found.value();
    if (!list.is_array()) {
        return invalid(key, type_error(list, "a sequence"));
    }
    std::vector<std::string> texts;
    for (const nlohmann::json& item : list) {
        // One wrong item refuses the whole list; the error describes that item, not its position.
        // An empty list is accepted.
        if (!item.is_string()) {
            return invalid(key, type_error(item, "a string"));
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

namespace {
bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}
constexpr const char* nul_refused = "the text cannot contain NUL characters";
} // namespace

Result<std::string> Arguments::system_text(std::string_view key) const {
    auto found = text(key);
    if (found && holds_nul(found.value())) {
        return invalid(key, nul_refused);
    }
    return found;
}

Result<std::optional<std::string>> Arguments::optional_system_text(std::string_view key) const {
    auto found = optional_text(key);
    // The middle test skips an absent or null text, which has nothing to search and must not be
    // dereferenced.
    if (found && found.value() && holds_nul(*found.value())) {
        return invalid(key, nul_refused);
    }
    return found;
}

Result<std::vector<std::string>> Arguments::system_text_list(std::string_view key) const {
    auto found = text_list(key);
    if (found) {
        for (const std::string& item : found.value()) {
            if (holds_nul(item)) {
                return invalid(key, nul_refused);
            }
        }
    }
    return found;
}

Result<double> Arguments::number(std::string_view key) const {
    auto found = required(key);
    if (!found) {
        return Error{found.error()};
    }
    if (!found.value()->is_number()) {
        return invalid(key, type_error(*found.value(), "a number"));
    }
    return found.value()->get<double>();
}

Result<std::optional<double>> Arguments::optional_number(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return Error{found.error()};
    }
    if (found.value() == nullptr || found.value()->is_null()) {
        return std::optional<double>();
    }
    // Looks the key up again so that the type check and its error text stay in number() alone.
    auto given = number(key);
    if (!given) {
        return Error{given.error()};
    }
    return std::optional<double>(given.value());
}

// Accepts a whole number in either form JSON may hold it, unsigned or floating point. A parsed -3
// is a signed integer, matches neither branch and ends in the error.
Result<std::uint64_t> Arguments::whole_number(std::string_view key) const {
    auto found = required(key);
    if (!found) {
        return Error{found.error()};
    }
    const nlohmann::json& value = *found.value();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= largest_exact_whole) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_float()) {
        // Pages have only doubles: 3.0 arrives as a float and is still a whole number.
        const double number = value.get<double>();
        // The range is tested before the cast, because converting a double that does not fit the
        // integer type is undefined. 3.0 gives 3, while 3.5 differs from its floor and is refused.
        if (number >= 0 && number <= static_cast<double>(largest_exact_whole) &&
            std::floor(number) == number) {
            return static_cast<std::uint64_t>(number);
        }
    }
    return invalid(key, type_error(value, "a whole number from 0 to 2^53 - 1"));
}

// An absent key and an explicit null look the same to the caller; only a bytes payload is an
// error.
Result<nlohmann::json> Arguments::value(std::string_view key) const {
    auto found = member(key);
    if (!found) {
        return Error{found.error()};
    }
    return found.value() ? *found.value() : nlohmann::json(nullptr);
}

// Goes through value(), so a missing key is reported as null where a boolean was expected, not as
// a missing key.
Result<bool> Arguments::boolean(std::string_view key) const {
    auto found = value(key);
    if (!found) {
        return Error{found.error()};
    }
    if (!found.value().is_boolean()) {
        return invalid(key, type_error(found.value(), "a boolean"));
    }
    return found.value().get<bool>();
}

Result<std::optional<bool>> Arguments::optional_boolean(std::string_view key) const {
    auto found = value(key);
    if (!found) {
        return Error{found.error()};
    }
    if (found.value().is_null()) {
        return std::optional<bool>();
    }
    // Reached only for a value that is present and not null; boolean() still refuses other types.
    auto given = boolean(key);
    if (!given) {
        return Error{given.error()};
    }
    return std::optional<bool>(given.value());
}

Result<Bytes> Arguments::byte_list(std::string_view key) const {
    auto found = required(key);
    if (!found) {
        return Error{found.error()};
    }
    const nlohmann::json& list = *found.value();
    if (!list.is_array()) {
        return invalid(key, type_error(list, "a sequence of byte values"));
    }
    Bytes bytes;
    bytes.reserve(list.size());
    for (const nlohmann::json& item : list) {
        // Stricter than whole_number: 3.0 is refused here, as are -1 and 256. The range check also
        // keeps the cast below from cutting the value.
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) {
            return invalid(key, type_error(item, "a byte value from 0 to 255"));
        }
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
    }
    return bytes;
}

} // namespace shell
