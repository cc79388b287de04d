#pragma once
// Pages follow the desktop's own text scaling (the screen's resolution for text: Xft.dpi,
// which desktops set from their text-scaling factor, and GDK_DPI_SCALE): what the engine does
// not do itself. Pages cannot be zoomed by key, so this is how a user enlarges them.

#include <webkit2/webkit2.h>

namespace shell {

// Zooms `view` by the desktop's text scaling now and whenever it changes.
void follow_text_scaling(WebKitWebView* view);

} // namespace shell
