/*
 * Checks how window states are kept as text and how a kept state is fitted to the monitors
 * present. Reading reports no error: unusable text gives an empty map, and a damaged entry is left
 * out by itself. Fitting takes one state, the window's size limits and the monitor areas, and
 * returns the state to use.
 */
#include "window_memory/window_state.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace shell {
namespace {

TEST(WindowStateFile, ReadsWhatItWroteAndCountsDamageAsNone) {
    // Between them the two windows cover a position with a negative coordinate, no position, and
    // both values of the maximized flag, so the round trip goes through each form an entry can
    // take.
    const WindowStates kept = {
        {"main", {820, 910, Position{-40, 12}, false}},
        {"second", {300, 200, std::nullopt, true}},
    };
    EXPECT_EQ(read_window_states(window_states_text(kept)), kept);

    // The first cases spoil the text as a whole: nothing at all, JSON cut off halfway, bytes that
    // are not JSON, and JSON of the wrong shape. The later ones spoil single values; a size must
    // be a positive whole number within range, or its entry is dropped.
    const struct {
        const char* text;
        WindowStates expected;
    } cases[] = {
        {"", {}},
        {"{\"windows\": {\"main\": {\"width\": 820, \"height\"", {}},
        {"\x89PNG\r\n", {}},
        {"[1, 2]", {}},
        {"{\"windows\": []}", {}},
        {"{\"windows\": {\"main\": \"820x910\"}}", {}},
        // A damaged entry goes alone; the others stay.
        {R"({"windows": {"a": {"width": 0, "height": 5}, "b": {"width": 500, "height": 400}}})",
         {{"b", {500, 400, std::nullopt, false}}}},
        {R"({"windows": {"a": {"width": 500.5, "height": 400}}})", {}},
        {R"({"windows": {"a": {"width": "500", "height": 400}}})", {}},
        {R"({"windows": {"a": {"width": 99999999999, "height": 400}}})", {}},
        {R"({"windows": {"a": {"width": -500, "height": 400}}})", {}},
        // Half a position, or a maximized flag that is not one, counts as none of it.
        {R"({"windows": {"a": {"width": 500, "height": 400, "x": 10, "maximized": "yes"}}})",
         {{"a", {500, 400, std::nullopt, false}}}},
        {R"({"windows": {"a": {"width": 500, "height": 400, "x": 10, "y": 99999999}}})",
         {{"a", {500, 400, std::nullopt, false}}}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(read_window_states(text), expected) << text;
    }
}

TEST(WindowStateFitting, KeepsTheSizeWithinTheLimitsAndTheMonitor) {
    const SizeLimits main_limits{400, 550, std::nullopt, std::nullopt};
    const std::vector<Rectangle> one_monitor = {{0, 0, 1280, 1024}};
    // The second monitor begins where the first ends, at x 1280, and reaches to 3200.
    const std::vector<Rectangle> two_monitors = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    // The size is settled first, because the position depends on it. At x 1000 a window 820 wide
    // would end at 1820, so it moves back to 1280 - 820 = 460. On the second monitor the height is
    // cut from 1200 to 1080, which leaves only y 0, and x becomes 3200 - 1900 = 1300. The minimum
    // is applied after the monitor's size, so 400 by 550 stands even on 320 by 240. With no
    // monitor known, only the limits apply and the position is kept.
    const struct {
        const char* what;
        WindowState kept;
        SizeLimits limits;
        std::vector<Rectangle> areas;
        WindowState expected;
    } cases[] = {
        {"fits as it is",
         {820, 910, Position{30, 40}, false},
         main_limits,
         one_monitor,
         {820, 910, Position{30, 40}, false}},
        {"below the minimum",
         {120, 90, std::nullopt, true},
         main_limits,
         one_monitor,
         {400, 550, std::nullopt, true}},
        {"larger than the monitor",
         {5000, 4000, std::nullopt, false},
         main_limits,
         one_monitor,
         {1280, 1024, std::nullopt, false}},
        {"above the maximum",
         {900, 900, std::nullopt, false},
         {100, 100, 800, 600},
         one_monitor,
         {800, 600, std::nullopt, false}},
        {"the minimum wins over a small monitor",
         {900, 900, std::nullopt, false},
         main_limits,
         {{0, 0, 320, 240}},
         {400, 550, std::nullopt, false}},
        {"partly off its monitor",
         {820, 910, Position{1000, -50}, false},
         main_limits,
         one_monitor,
         {820, 910, Position{460, 0}, false}},
        {"on the second monitor, fitted to it",
         {1900, 1200, Position{1400, 10}, false},
         main_limits,
         two_monitors,
         {1900, 1080, Position{1300, 0}, false}},
        {"its monitor gone",
         {820, 910, Position{3000, 100}, false},
         main_limits,
         one_monitor,
         {820, 910, std::nullopt, false}},
        {"no monitor known",
         {5000, 100, Position{3000, 100}, false},
         main_limits,
         {},
         {5000, 550, Position{3000, 100}, false}},
    };
    for (const auto& [what, kept, limits, areas, expected] : cases) {
        EXPECT_EQ(fitted(kept, limits, areas), expected) << what;
    }
}

} // namespace
} // namespace shell
