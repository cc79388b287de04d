#pragma once
// Keeps content from elsewhere from sending a window's top-level document to built-in pages.

#include "webview_window.hpp"

namespace shell {

// Refuses such navigations for as long as the window lives; the window's own loads pass.
void guard_top_level_navigations(GtkWebviewWindow& window);

} // namespace shell
