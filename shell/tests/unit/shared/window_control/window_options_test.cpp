// Reading the settings of a window a page asks for.

#include "window_control/window_options.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

// Reads the text as the arguments of a command called "create", the name that the error messages
// below repeat. The JSON parser throws on malformed text, so a slip in a test's own JSON shows up
// as an exception and not as a failed Result.
Result<WindowSettings> read(const char* json) {
    const Payload payload = nlohmann::json::parse(json);
    return read_window_options("create", payload);
}

TEST(WindowOptions, ReadsTheDescriptionsKeysAndPassesOverOthers) {
    // `someday` is a key the reader does not know, holding a nested map. It must not make the read
    // fail, unlike an unknown field in a menu description.
    auto settings = read(R"({"options": {
        "label": "settings/2:a_b-c", "url": "https://example.test/", "title": "Settings",
        "width": 320.5, "height": 200, "minWidth": 100, "maxHeight": 900, "x": -10, "y": 20,
        "parent": "main", "resizable": false, "alwaysOnTop": true, "visible": false,
        "incognito": true, "theme": "dark", "backgroundColor": [1, 2, 3],
        "userAgent": "agent", "devtools": false, "proxyUrl": null,
        "titleBarStyle": "overlay", "someday": {"nested": true}}})");
    ASSERT_TRUE(settings) << settings.error();
    const WindowSettings& s = settings.value();
    EXPECT_EQ(s.label, "settings/2:a_b-c");
    EXPECT_EQ(s.url, "https://example.test/");
    EXPECT_EQ(s.title, "Settings");
    EXPECT_EQ(s.width, 320.5);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.min_width, 100);
    // Each limit stands alone: giving minWidth does not fill in the minimum height.
    EXPECT_EQ(s.min_height, std::nullopt);
    EXPECT_EQ(s.max_height, 900);
    EXPECT_EQ(s.x, -10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.parent, "main");
    EXPECT_FALSE(s.resizable);
    EXPECT_TRUE(s.always_on_top);
    EXPECT_FALSE(s.visible);
    EXPECT_TRUE(s.incognito);
    EXPECT_EQ(s.theme, Theme::Dark);
    // The page gave three components, so alpha is filled in as 255. They are packed with red in
    // the highest byte: 1, 2, 3 and 255 become 01 02 03 ff.
    EXPECT_EQ(s.background_color, 0x010203ffu);
    EXPECT_EQ(s.user_agent, "agent");
    // Turning the tools off is accepted but leaves the setting unset, just as a null proxyUrl
    // does. Only `true` or an actual proxy address is refused, as the other test shows.
    EXPECT_EQ(s.devtools, std::nullopt);
    EXPECT_EQ(s.proxy_url, std::nullopt);

    // The label is the one required key. The url and width are compared with a fresh
    // WindowSettings, so this test follows a change of those defaults, while resizable and visible
    // are fixed at true.
    auto plain = read(R"({"options": {"label": "second"}})");
    ASSERT_TRUE(plain) << plain.error();
    const WindowSettings defaults;
    EXPECT_EQ(plain.value().url, defaults.url);
    EXPECT_EQ(plain.value().width, defaults.width);
    EXPECT_TRUE(plain.value().resizable);
    EXPECT_TRUE(plain.value().visible);
}

TEST(WindowOptions, RefusesWhatIsMistypedOutOfRangeOrOnlyTheProgramSets) {
    // Each message names the key at fault and the command. A missing `options` is read as null,
    // which is why `{}` is answered with "not null". An empty label falls under the same rule as
    // one with a bad character. The lower bounds differ: a width of 0 is refused, but a minimum
    // width may be 0, so that case needs -1. The last two cases are well formed and refused all
    // the same, because a page may not make those choices.
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "invalid args `options` for command `create`: expected a map of window "
                  "settings, not null"},
        {R"({"options": "main"})", "invalid args `options` for command `create`: expected a "
                                   "map of window settings, not string \"main\""},
        {R"({"options": {}})", "invalid args `label` for command `create`: command create "
                               "missing required key label"},
        {R"({"options": {"label": "a*"}})",
         "invalid args `label` for command `create`: a window label is letters, digits and "
         "-/:_ only, not \"a*\""},
        {R"({"options": {"label": ""}})",
         "invalid args `label` for command `create`: a window label is letters, digits and "
         "-/:_ only, not \"\""},
        {R"({"options": {"label": "a", "width": 0}})",
         "invalid args `width` for command `create`: expected from 1 to 32767 pixels"},
        {R"({"options": {"label": "a", "height": 1e9}})",
         "invalid args `height` for command `create`: expected from 1 to 32767 pixels"},
        {R"({"options": {"label": "a", "minWidth": -1}})",
         "invalid args `minWidth` for command `create`: expected from 0 to 32767 pixels"},
        {R"({"options": {"label": "a", "resizable": "no"}})",
         "invalid args `resizable` for command `create`: invalid type: string \"no\", expected "
         "a boolean"},
        {R"({"options": {"label": "a", "url": 5}})",
         "invalid args `url` for command `create`: invalid type: integer `5`, expected a "
         "string"},
        {R"({"options": {"label": "a", "theme": "sepia"}})",
         "invalid args `theme` for command `create`: unknown theme \"sepia\""},
        {R"({"options": {"label": "a", "backgroundColor": [1, 2, 300]}})",
         "invalid args `backgroundColor` for command `create`: expected [r, g, b] or [r, g, b, "
         "a] from 0 to 255"},
        {R"({"options": {"label": "a", "devtools": true}})",
         "invalid args `devtools` for command `create`: a page cannot turn developer tools on"},
        {R"({"options": {"label": "a", "proxyUrl": "http://127.0.0.1:1"}})",
         "invalid args `proxyUrl` for command `create`: a page cannot choose the proxy of a "
         "window"},
    };
    for (const auto& [json, error] : cases) {
        auto settings = read(json);
        // ASSERT leaves the test at this point, since the next line reads an error that only a
        // failed result holds.
        ASSERT_FALSE(settings) << json;
        EXPECT_EQ(settings.error(), error) << json;
    }
}

} // namespace
} // namespace shell
