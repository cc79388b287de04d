#pragma once
// Back and Forward as people expect them of a window that shows pages: Alt+Left and
// Alt+Right (and the keyboard's own Back and Forward keys), the mouse's back and forward
// buttons. They go only where the window may go: never back to its built-in loading page
// once a page from elsewhere replaced it.

#include <webkit2/webkit2.h>

namespace shell {

class GtkWebviewWindow;

// For as long as `window` lives.
void handle_history_moves(GtkWebviewWindow& window);

} // namespace shell
