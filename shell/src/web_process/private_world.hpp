#pragma once
// The script world of the shell's own watchers in a page: page scripts can neither reach nor
// alter it (their prototypes are not this world's).

#include "shell/gobject.hpp"

#include <webkit2/webkit-web-extension.h>

namespace shell {

WebKitScriptWorld* private_world();

// Runs a watcher's `script` in that world of `frame`, with the global `name` bound to
// `function`, a native function of one argument of `type` that tells the page's view what it
// saw; the script takes the global away from the world. `function` gets the page as its last
// parameter, for watched_page(), as long as the page lives.
void run_watcher(WebKitWebPage* page, WebKitFrame* frame, const char* name, GCallback function,
                 GType type, const char* script);

// The page a watcher's function was made for, or nothing once the page is gone.
GRef<WebKitWebPage> watched_page(gpointer page);

} // namespace shell
