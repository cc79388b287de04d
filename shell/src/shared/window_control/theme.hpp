#pragma once
// Whether the toolkit draws light or dark, from the inputs GTK itself decides by.

#include <optional>
#include <string_view>

namespace shell {

enum class DrawnTheme { Light, Dark };

// `forced` is the GTK_THEME environment value ("Name" or "Name:variant"), which overrides the
// settings when present; otherwise the prefer-dark setting or a theme named "...-dark" decide.
DrawnTheme drawn_theme(std::optional<std::string_view> forced, bool prefer_dark,
                       std::string_view theme_name);

std::string_view theme_text(DrawnTheme theme); // "light" or "dark"

} // namespace shell
