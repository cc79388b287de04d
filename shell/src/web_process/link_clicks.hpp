#pragma once
// Tells the shell which link the user's own click activated in a top-level document, so that
// the shell can tell such a click from a page's script, and from a click in a frame, when the
// engine asks for the new window that link aims at.

#include <webkit2/webkit-web-extension.h>

namespace shell {

// Watches the clicks of `frame`'s new document, which must be the page's main frame.
void watch_link_clicks(WebKitWebPage* page, WebKitFrame* frame);

} // namespace shell
