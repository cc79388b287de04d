/*
 * Checks in one table how drawn_theme chooses light or dark from a forced theme, the dark
 * preference and the theme's name.
 */
#include "window_control/theme.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(Theme, ForcedThemeOverridesTheSettings) {
    struct Case {
        std::optional<std::string_view> forced;
        bool prefer_dark;
        std::string_view name;
        DrawnTheme expected;
    };
    // A forced value decides alone: "Adwaita" gives light even though both the preference and the
    // name say dark. Without one, either the preference or a name ending in "-dark" or "-Dark" is
    // enough. "Darkroom" has the word but not as that ending, so it stays light.
    const Case cases[] = {
        {std::nullopt, false, "Adwaita", DrawnTheme::Light},
        {std::nullopt, true, "Adwaita", DrawnTheme::Dark},
        {std::nullopt, false, "Adwaita-dark", DrawnTheme::Dark},
        {std::nullopt, false, "Arc-Dark", DrawnTheme::Dark},
        {std::nullopt, false, "Darkroom", DrawnTheme::Light},
        {"Adwaita:dark", false, "Adwaita", DrawnTheme::Dark},
        {"Adwaita-dark", false, "Adwaita", DrawnTheme::Dark},
        {"Adwaita", true, "Adwaita-dark", DrawnTheme::Light},
        {"Adwaita:light", true, "Adwaita", DrawnTheme::Light},
        {"", true, "Adwaita", DrawnTheme::Dark}, // empty is as unset
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawn_theme(c.forced, c.prefer_dark, c.name), c.expected)
            << c.forced.value_or("(unset)") << " " << c.prefer_dark << " " << c.name;
    }
    EXPECT_EQ(theme_text(DrawnTheme::Dark), "dark");
    EXPECT_EQ(theme_text(DrawnTheme::Light), "light");
}

} // namespace
} // namespace shell
