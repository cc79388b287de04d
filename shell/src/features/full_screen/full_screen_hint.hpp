#pragma once
// When a page takes the whole screen (requestFullscreen()), a short hint over it names the
// origin that asked and says how to leave, then fades, as browsers show it: a page that
// covers the screen could otherwise pass for the desktop itself.

#include "webview_window.hpp"

namespace shell {

// For as long as `window` lives.
void hint_at_full_screen(GtkWebviewWindow& window);

} // namespace shell
