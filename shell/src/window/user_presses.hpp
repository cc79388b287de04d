#pragma once
// The user's own presses in a web view: what lets a page have what only the user may ask for
// (a window it opens, a file it saves unasked, a link handed to the desktop).

#include <webkit2/webkit2.h>

namespace shell {

using PressHandler = void (*)(WebKitWebView* view, gpointer data);

// Calls `pressed` for every key, mouse-button and touch press in `view`, before the engine
// hands the event to the page, so that what the page does in answer finds the press counted.
void watch_user_presses(WebKitWebView* view, PressHandler pressed, gpointer data);

} // namespace shell
