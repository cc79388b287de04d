#pragma once
// Reads a command's named arguments out of the call payload, with the texts a page sees when
// one is missing or of the wrong kind: "invalid args `KEY` for command `COMMAND`: REASON".

#include "shell/command.hpp"
#include "shell/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Arguments {
  public:
    Arguments(std::string_view command, const Payload& payload)
        : command_(command), payload_(payload) {}

    // `expected` names the wanted kind in a type error.
    Result<std::string> text(std::string_view key, std::string_view expected = "a string") const;
    // Absent and null both mean "not given".
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<std::vector<std::string>> text_list(std::string_view key) const;
    // Texts handed on to the system (file names, a program's arguments), where a NUL would
    // cut them short: such texts are refused.
    Result<std::string> system_text(std::string_view key) const;
    Result<std::optional<std::string>> optional_system_text(std::string_view key) const;
    Result<std::vector<std::string>> system_text_list(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    // Absent and null both mean "not given".
    Result<std::optional<double>> optional_number(std::string_view key) const;
    // A whole number from 0 to 2^53 - 1, the range a page's numbers hold exactly.
    Result<std::uint64_t> whole_number(std::string_view key) const;
    // Any value; null when absent.
    Result<nlohmann::json> value(std::string_view key) const;
    // true or false; anything else, absence (as null) included, is a type error.
    Result<bool> boolean(std::string_view key) const;
    // Absent and null both mean "not given"; anything else but true or false is a type error.
    Result<std::optional<bool>> optional_boolean(std::string_view key) const;
    // An array of byte values (0 to 255).
    Result<Bytes> byte_list(std::string_view key) const;

    // The raw bytes when the page sent a byte array instead of named arguments.
    const Bytes* raw_bytes() const { return std::get_if<Bytes>(&payload_); }

    Error invalid(std::string_view key, std::string reason) const;

  private:
    // The member under key, nullptr when absent; an error for a bytes payload.
    Result<const nlohmann::json*> member(std::string_view key) const;
    Result<const nlohmann::json*> required(std::string_view key) const;

    std::string command_;
    const Payload& payload_;
};

// How an unexpected value is named in a type error: "null", "integer `5`",
// "floating point `1.5`", "boolean `true`", "sequence", "map", ...
std::string describe_value(const nlohmann::json& value);

} // namespace shell
