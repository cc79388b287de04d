#pragma once
// Tells the web view which top-level document its page shows: each document gets a token of
// its own when its script context is made, and the view hears it then and again whenever the
// document comes back from the page cache. Calls carry their document's token, so routing by
// the History API or a fragment, which changes the address but not the document, changes
// nothing of who is calling.

#include <string>
#include <webkit2/webkit-web-extension.h>

namespace shell {

// Makes the token of `frame`'s new document (the page's main frame), tells the view, and
// returns it.
std::string announce_document(WebKitWebPage* page, WebKitFrame* frame);

} // namespace shell
