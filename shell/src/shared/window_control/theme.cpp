/*
 * Decides between light and dark from a forced theme string or, when that is missing or empty,
 * from the settings.
 */
#include "window_control/theme.hpp"

#include <algorithm>
#include <cctype>

namespace shell {

namespace {

// Ignores case in the name only; the cast keeps std::tolower defined for negative chars.
bool ends_with_dark(std::string_view name) {
    constexpr std::string_view suffix = "-dark";
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

DrawnTheme drawn_theme(std::optional<std::string_view> forced, bool prefer_dark,
                       std::string_view theme_name) {
    if (forced && !forced->empty()) {
        const std::size_t colon = forced->find(':');
        // "Adwaita:dark" splits into "Adwaita" and "dark". Without a colon the whole string is the
        // name, so plain "Adwaita" gives Light even when prefer_dark is set.
        const std::string_view name = forced->substr(0, colon);
        const std::string_view variant =
            colon == std::string_view::npos ? std::string_view() : forced->substr(colon + 1);
        return variant == "dark" || ends_with_dark(name) ? DrawnTheme::Dark : DrawnTheme::Light;
    }
    return prefer_dark || ends_with_dark(theme_name) ? DrawnTheme::Dark : DrawnTheme::Light;
}

std::string_view theme_text(DrawnTheme theme) {
    return theme == DrawnTheme::Dark ? "dark" : "light";
}

} // namespace shell
