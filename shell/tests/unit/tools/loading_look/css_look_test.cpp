/*
 * Checks how the look of a loading ring is read from a page's stylesheet. Most tests start from
 * one complete sheet and append rules to it, relying on later declarations winning as they do in
 * CSS. A sheet that cannot be followed gives an error naming the rule at fault.
 */
#include "css_look.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Complete enough to be read without additions, so a test that appends one bad rule knows where
// the failure comes from.
constexpr const char* loading_page = R"(
/* the page's own comments say nothing to the ring */
* { margin: 0; box-sizing: border-box; }
body {
  width: 100vw;
  background-color: #808080;
}
.loader {
  width: 50px;
  height: 50px;
  border: 5px solid rgba(255, 255, 255, 0.3);
  border-top-color: #ffffff;
  border-radius: 50%;
  animation: spin 1s linear infinite;
}
@keyframes spin {
  from { transform: rotate(0deg); }
  to { transform: rotate(360deg); }
}
)";

TEST(LoadingLookFromCss, ReadsTheGroundAndTheRing) {
    const auto look = look::loading_look_from_css(loading_page, "index.html");

    ASSERT_TRUE(look.ok()) << look.error();
    EXPECT_EQ(look.value().page, "index.html");
    EXPECT_EQ(look.value().background, 0x808080ffU);
    // Colours are packed as red, green, blue, alpha. An alpha of 0.3 is 76.5 of 255, rounded up to
    // 77, or 4d.
    EXPECT_EQ(look.value().ring_track, 0xffffff4dU);
    EXPECT_EQ(look.value().ring_arc, 0xffffffffU);
    EXPECT_EQ(look.value().diameter, 50);
    EXPECT_EQ(look.value().thickness, 5);
    EXPECT_EQ(look.value().seconds_per_turn, 1);
}

// What the stylesheet changes, the ring follows.
TEST(LoadingLookFromCss, FollowsWhatTheStylesheetChanges) {
    // Only the named properties change. border-color sets all four sides, so border-top-color has
    // to follow it, or the arc would take the track's colour. The 50% alpha is 127.5, rounded up
    // to 128, or 80, and 750ms is read as 0.75 seconds.
    const std::string css = std::string(loading_page) + R"(
body, html { background: #123456 }
.loader { width: 64px; border-width: 8px; border-color: rgb(0 128 0 / 50%);
          border-top-color: black; animation-duration: 750ms }
)";
    const auto look = look::loading_look_from_css(css, "index.html");

    ASSERT_TRUE(look.ok()) << look.error();
    EXPECT_EQ(look.value().background, 0x123456ffU);
    EXPECT_EQ(look.value().ring_track, 0x00800080U);
    EXPECT_EQ(look.value().ring_arc, 0x000000ffU);
    EXPECT_EQ(look.value().diameter, 64);
    EXPECT_EQ(look.value().thickness, 8);
    EXPECT_EQ(look.value().seconds_per_turn, 0.75);
}

TEST(LoadingLookFromCss, ColoursInTheirUsualForms) {
    // In the short forms each digit is doubled, so #0f08 is 00 ff 00 88. A percentage is taken of
    // 255: 10% is 25.5, rounded up to 26, or 1a. Function names may be in capitals.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"#fff", 0xffffffffU},
        {"#0f08", 0x00ff0088U},
        {"#80808080", 0x80808080U},
        {"rgba(255, 0, 0, .5)", 0xff000080U},
        {"RGB(10%, 0, 255)", 0x1a00ffffU},
        {"white", 0xffffffffU},
        {"transparent", 0x00000000U},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto colour = look::parse_colour(text);
        ASSERT_TRUE(colour.ok()) << colour.error();
        EXPECT_EQ(colour.value(), expected);
    }
    // These are a wrong number of digits, a missing component, an unsupported function, a name
    // that is not known, and digits that are not hexadecimal.
    for (const char* text : {"#12345", "rgb(1, 2)", "hsl(0, 0%, 50%)", "grey", "#ggg"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(look::parse_colour(text).ok());
    }
}

// A stylesheet the ring cannot follow stops the build, naming what is missing.
TEST(LoadingLookFromCss, SaysWhatItCannotRead) {
    // A bad later value is an error and does not fall back to the good one before it: 3em replaces
    // 50px. A border of 30px on both sides needs 60px, more than the ring's 50px width. The new
    // animation shorthand replaces the whole earlier one, so its 1s is gone too.
    const std::pair<std::string, std::string> cases[] = {
        {".loader { width: 50px }", "the stylesheet needs a body rule and a .loader rule"},
        {std::string(loading_page) + "body { background-color: hsl(0 0% 50%) }",
         "body: not a colour the ring can be drawn in: \"hsl(0 0% 50%)\""},
        {std::string(loading_page) + ".loader { width: 3em }", ".loader: no width in px"},
        {std::string(loading_page) + ".loader { border-width: 30px }",
         ".loader: no border width in px that fits its width"},
        {std::string(loading_page) + ".loader { animation: spin linear infinite }",
         ".loader: no animation time for one turn"},
    };
    for (const auto& [css, said] : cases) {
        SCOPED_TRACE(said);
        const auto look = look::loading_look_from_css(css, "index.html");
        ASSERT_FALSE(look.ok());
        EXPECT_EQ(look.error(), said);
    }
}

} // namespace
