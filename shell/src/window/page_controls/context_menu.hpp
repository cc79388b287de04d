#pragma once
// The engine's context menu, less what would do nothing here.

#include <webkit2/webkit2.h>

namespace shell {

class GtkWebviewWindow;

// Back and Forward go where the window may not (its built-in loading page, once a page from
// elsewhere replaced it): the navigation would be refused, so they are not offered.
void trim_context_menu(GtkWebviewWindow& window);

} // namespace shell
