#pragma once
// Tells the shell, while files are dragged over a document, whether it would take them: the
// engine answers every drag of files "taken", so the shell refuses the drop to the drag
// source where nothing in the page would take it.

#include <webkit2/webkit-web-extension.h>

namespace shell {

// Watches the drags over `frame`'s new document (any frame: a drop into a frame is the
// frame's).
void watch_drop_answers(WebKitWebPage* page, WebKitFrame* frame);

} // namespace shell
