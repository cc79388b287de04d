/*
 * Checks the translation of shortcuts as people write them into GTK accelerator strings, and the
 * messages for those that cannot be translated. Both tests walk a table of input and expected
 * text: the first expects a parsed value, the second an error.
 */
#include "menus/accelerator.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(Accelerator, ReadsModifiersInAnyOrderAndCase) {
    // Modifiers keep the order they were written in, so "shift+CTRL+q" gives <Shift> first. In
    // "Ctrl++" the first plus separates and the second is the key, hence "<Control>plus".
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Shift+Q", "<Control><Shift>q"},
        {"shift+CTRL+q", "<Shift><Control>q"},
        {"CmdOrCtrl+N", "<Control>n"},
        {"CommandOrControl+Alt+Delete", "<Control><Alt>Delete"},
        {"Super+Space", "<Super>space"},
        {"Option+F12", "<Alt>F12"},
        {"F5", "F5"},
        {"Ctrl+PageDown", "<Control>Page_Down"},
        {"Ctrl++", "<Control>plus"},
        {"Ctrl+Plus", "<Control>plus"},
        {"Ctrl+,", "<Control>comma"},
        {"Alt+7", "<Alt>7"},
        {"Esc", "Escape"},
    };
    for (const auto& [text, expected] : cases) {
        auto parsed = parse_accelerator(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), expected) << text;
    }
}

TEST(Accelerator, RefusesWhatNamesNoSingleKey) {
    // "Ctrl++A" differs from "Ctrl++": with A as the key, the extra plus is left in a modifier's
    // place and is refused. Control counts as named twice even when one of the two is spelled
    // CmdOrCtrl.
    const std::pair<const char*, const char*> cases[] = {
        {"", "a shortcut cannot be empty"},
        {"Ctrl+", "shortcut \"Ctrl+\" ends without a key"},
        {"Ctrl+Shift", "shortcut \"Ctrl+Shift\" has modifiers but no key"},
        {"Ctrl+Banana", "unknown key \"Banana\" in shortcut \"Ctrl+Banana\""},
        {"Ctrl+A+B", "unknown modifier \"A\" in shortcut \"Ctrl+A+B\""},
        {"Hyper+A", "unknown modifier \"Hyper\" in shortcut \"Hyper+A\""},
        {"Ctrl+CmdOrCtrl+A", "the Control key is named twice in shortcut \"Ctrl+CmdOrCtrl+A\""},
        {"F0", "unknown key \"F0\" in shortcut \"F0\""},
        {"F25", "unknown key \"F25\" in shortcut \"F25\""},
        {"Ctrl++A", "unknown modifier \"+\" in shortcut \"Ctrl++A\""},
        {"++Q", "unknown modifier \"+\" in shortcut \"++Q\""},
    };
    for (const auto& [text, expected] : cases) {
        auto parsed = parse_accelerator(text);
        // The message is evaluated only when the assertion fails, and a value exists just then.
        ASSERT_FALSE(parsed) << text << " gave " << parsed.value();
        EXPECT_EQ(parsed.error(), expected) << text;
    }
}

} // namespace
} // namespace shell
