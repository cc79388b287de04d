#pragma once
// The keys people expect of a window that shows pages: F5 and Ctrl+R reload, Ctrl+Shift+R
// (and Shift+F5) reload past the cache.

#include <functional>
#include <gtk/gtk.h>

namespace shell {

enum class Reload { Normal, BypassingCache };

// Until the window goes, its keys call `reload`; the toolkit's accelerators run before the
// page sees a key, so these keys are the window's, as in a browser.
void handle_page_keys(GtkWindow* window, std::function<void(Reload)> reload);

} // namespace shell
