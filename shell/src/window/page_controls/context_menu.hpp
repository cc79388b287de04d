#pragma once
// The engine's context menu, less what would do nothing here, and with what editing needs.

#include <webkit2/webkit2.h>

namespace shell {

class GtkWebviewWindow;

// Back and Forward go where the window may not (its built-in loading page, once a page from
// elsewhere replaced it): the navigation would be refused, so they are not offered. In
// editable content the engine offers no Undo or Redo: they are added, enabled where the
// engine can undo or redo now.
void trim_context_menu(GtkWebviewWindow& window);

} // namespace shell
