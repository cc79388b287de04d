#pragma once
// The engine's asynchronous clipboard API (navigator.clipboard.readText) reads text only where
// the clipboard offers it as "text/plain". Programs that offer plain text by the X names
// alone (UTF8_STRING, STRING: terminals, xclip and the like) then give an allowed page an
// empty string. So before a page the user allowed reads, such text is taken over and offered
// again under every text name: the same text, for the page and for every other program,
// until another copy; the desktop's clipboard keeper is handed it when the program ends (the
// toolkit stores text set as this is when its main loop ends). A
// clipboard holding anything but plain text is left alone.
// Engine: WebKitGTK 2.50 (seen with 2.50.6, GTK 3 on X11) reads only "text/plain" for
// readText(); this can go once it also reads UTF8_STRING and STRING, as GTK's own text
// requests do.

#include <functional>
#include <gtk/gtk.h>

namespace shell {

// Before the engine first looks at the clipboard, so that it does not count the shell's own
// taking over as a change while a page reads (it would refuse the read).
void watch_clipboard_owner();

// Calls `then` once the clipboard's text, if any, is offered as the engine reads it.
void offer_clipboard_text(std::function<void()> then);

} // namespace shell
