#pragma once
// The engine's asynchronous clipboard API (navigator.clipboard.readText) reads text only where
// the clipboard offers it as "text/plain". Programs that offer plain text by the X names
// alone (UTF8_STRING, STRING: terminals, xclip and the like) then give an allowed page an
// empty string. So when a window of ours becomes active, or the clipboard changes while one
// is, such text is taken over and offered again under every text name: the same text, for
// pages and for every other program. A clipboard holding anything but plain text is left
// alone. This can go once the engine reads the X names itself.

#include <gtk/gtk.h>

namespace shell {

void offer_clipboard_text_to_pages(GtkWindow* window);

} // namespace shell
