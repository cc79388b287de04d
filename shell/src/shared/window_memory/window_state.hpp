#pragma once
// A window's remembered geometry: the text kept on disk between runs, and how a remembered
// state is fitted to the window's limits and to the monitors of this start. Logical pixels.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

struct WindowState {
    // The size and place the window has when neither maximized nor full screen.
    int width = 0;
    int height = 0;
    std::optional<Position> position; // where the desktop lets programs place windows
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState, std::less<>>;

// What a file holds; text that cannot be read counts as no windows, a damaged entry as none.
WindowStates read_window_states(std::string_view text);
std::string window_states_text(const WindowStates& states);

struct SizeLimits {
    std::optional<int> min_width;
    std::optional<int> min_height;
    std::optional<int> max_width;
    std::optional<int> max_height;
};

// The state as it can be shown now: no larger than the work area of the monitor it lies on
// (the first area when it lies on none, which then also loses its place), and within the
// window's limits, which win over the monitor.
WindowState fitted(WindowState state, const SizeLimits& limits,
                   std::span<const Rectangle> work_areas);

} // namespace shell
