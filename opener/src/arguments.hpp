#pragma once
// Reads a command's named arguments out of the call payload, with the error texts a page sees.

#include "shell/command.hpp"
#include "shell/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opener {

class Arguments {
  public:
    Arguments(std::string_view command, const shell::Payload& payload)
        : command_(command), payload_(payload) {}

    shell::Result<std::string> text(std::string_view key) const;
    // Absent and null both mean "not given".
    shell::Result<std::optional<std::string>> optional_text(std::string_view key) const;
    shell::Result<std::vector<std::string>> text_list(std::string_view key) const;

  private:
    // The member under key, nullptr when absent; an error for a bytes payload.
    shell::Result<const nlohmann::json*> member(std::string_view key) const;
    shell::Error invalid(std::string_view key, std::string reason) const;

    std::string command_;
    const shell::Payload& payload_;
};

// How an unexpected value is named in a type error: "null", "integer `5`", "sequence", ...
std::string describe_value(const nlohmann::json& value);

} // namespace opener
