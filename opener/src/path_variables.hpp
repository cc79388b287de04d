#pragma once
// The path variables that path patterns in a scope may start with ("$HOME/Documents/*").

#include "shell/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace opener {

class PathVariables {
  public:
    // The application folders ($APPDATA, ...) are the per-user folders named after this.
    explicit PathVariables(std::string app_identifier) : identifier_(std::move(app_identifier)) {}

    // The folder a variable stands for (without the "$"); nothing for an unknown name or one
    // this system has no folder for.
    std::optional<std::string> folder(std::string_view name) const;
    static bool known(std::string_view name);

    // Replaces a leading "$NAME" of a pattern by its folder in canonical form, escaped so that
    // the folder's own characters match literally. A "$" anywhere else is literal.
    shell::Result<std::string> expand_pattern(std::string_view pattern) const;

  private:
    std::string identifier_;
};

// The canonical absolute form of an existing path (symbolic links resolved), or the OS error.
shell::Result<std::string> canonical_path(const std::string& path);

// Escapes the characters a glob pattern gives meaning to.
std::string glob_escape(std::string_view text);

} // namespace opener
