/*
 * Converts remembered windows to and from JSON text, and fits a remembered state to the screens of
 * today. Reading is forgiving: text that does not parse gives no states, and a damaged entry is
 * dropped alone without costing the others. fitted changes only its own copy; it first brings the
 * window onto a work area, then applies the size limits, which outrank the screen.
 */
#include "window_memory/window_state.hpp"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace shell {

namespace {

// X keeps sizes and positions in 16 bits; a number outside them is not one we wrote.
constexpr std::int64_t largest_length = 32767;

// Absent, of the wrong kind and out of range all give the same empty answer. The range is tested
// on 64 bits before the cast, so 5000000000 is refused instead of wrapping to some smaller number.
std::optional<int> number_in(const nlohmann::json& entry, const char* key, std::int64_t low,
                             std::int64_t high) {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = found->get<std::int64_t>();
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<WindowState> state_of(const nlohmann::json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto width = number_in(entry, "width", 1, largest_length);
    const auto height = number_in(entry, "height", 1, largest_length);
    // An entry is worth nothing without a full size, while the place and the maximized flag may be
    // missing.
    if (!width || !height) {
        return std::nullopt;
    }
    WindowState state{*width, *height, std::nullopt, false};
    const auto x = number_in(entry, "x", -largest_length - 1, largest_length);
    const auto y = number_in(entry, "y", -largest_length - 1, largest_length);
    // Half a position is dropped, since one coordinate alone cannot place a window.
    if (x && y) {
        state.position = Position{*x, *y};
    }
    if (const auto maximized = entry.find("maximized");
        maximized != entry.end() && maximized->is_boolean()) {
        state.maximized = maximized->get<bool>();
    }
    return state;
}

// The shared area in square pixels; the state must have a position. A window 800 by 600 at (1820,
// 0) shares 100 by 600, or 60000, with a 1920 by 1080 area at the origin. Both sides are tested
// because two negative differences would multiply to a positive area.
long overlap(const Rectangle& area, const WindowState& state) {
    const long left = std::max(area.x, state.position->x);
    const long top = std::max(area.y, state.position->y);
    const long right = std::min(area.x + area.width, state.position->x + state.width);
    const long bottom = std::min(area.y + area.height, state.position->y + state.height);
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

} // namespace

WindowStates read_window_states(std::string_view text) {
    WindowStates states;
    // The last argument turns exceptions off: bad text gives a discarded value, which is not an
    // object and so ends at the check below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return states;
    }
    const auto windows = json.find("windows");
    if (windows == json.end() || !windows->is_object()) {
        return states;
    }
    for (const auto& [label, entry] : windows->items()) {
        if (auto state = state_of(entry)) {
            states.emplace(label, *state);
        }
    }
    return states;
}

std::string window_states_text(const WindowStates& states) {
    nlohmann::json windows = nlohmann::json::object();
    for (const auto& [label, state] : states) {
        nlohmann::json entry = {
            {"width", state.width}, {"height", state.height}, {"maximized", state.maximized}};
        // Without a position both keys are left out, which state_of reads back as no position.
        if (state.position) {
            entry["x"] = state.position->x;
            entry["y"] = state.position->y;
        }
        windows[label] = std::move(entry);
    }
    return nlohmann::json{{"windows", std::move(windows)}}.dump(2) + "\n";
}

WindowState fitted(WindowState state, const SizeLimits& limits,
                   std::span<const Rectangle> work_areas) {
    if (!work_areas.empty()) {
        // The first area serves windows without a position and those that lie on no area at all.
        const Rectangle* area = &work_areas.front();
        if (state.position) {
            long most = 0;
            for (const Rectangle& candidate : work_areas) {
                // Strictly more is needed to change the choice, so on a tie the earlier area keeps
                // the window.
                if (const long shared = overlap(candidate, state); shared > most) {
                    most = shared;
                    area = &candidate;
                }
            }
            if (most == 0) {
                state.position.reset(); // its monitor is gone: the window manager places it
            }
        }
        // The size is cut first because the place depends on it: with a width of 800 on an area
        // from 0 to 1920, x may be at most 1120, so 1500 becomes 1120.
        state.width = std::min(state.width, area->width);
        state.height = std::min(state.height, area->height);
        if (state.position) {
            // Wholly on its monitor, so no edge to grab is left outside.
            state.position->x = std::clamp(state.position->x, area->x,
                                           std::max(area->x, area->x + area->width - state.width));
            state.position->y =
                std::clamp(state.position->y, area->y,
                           std::max(area->y, area->y + area->height - state.height));
        }
    }
    if (limits.max_width) {
        state.width = std::min(state.width, *limits.max_width);
    }
    if (limits.max_height) {
        state.height = std::min(state.height, *limits.max_height);
    }
    // The minimum comes last and so wins over both the maximum and the screen: a minimum of 1280
    // on a 1024 wide area gives 1280. Without a minimum, at least one pixel remains.
    state.width = std::max(state.width, limits.min_width.value_or(1));
    state.height = std::max(state.height, limits.min_height.value_or(1));
    return state;
}

} // namespace shell
