// A window-state file as the disk may hold it: read, written back and read again to the same
// states, and every state fitted to a monitor within the window's limits.

#include "window_memory/window_state.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto states =
        shell::read_window_states(std::string_view(reinterpret_cast<const char*>(data), size));
    if (shell::read_window_states(shell::window_states_text(states)) != states) {
        std::abort();
    }
    const shell::SizeLimits limits{400, 550, 2000, std::nullopt};
    const shell::Rectangle areas[] = {{0, 0, 1280, 1024}, {1280, -200, 1920, 1080}};
    for (const auto& [label, state] : states) {
        const shell::WindowState shown = shell::fitted(state, limits, areas);
        if (shown.width < 400 || shown.height < 550 || shown.width > 2000) {
            std::abort();
        }
    }
    return 0;
}
