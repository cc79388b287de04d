#pragma once
// Undo and redo keys for what is typed in a page: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.

#include <webkit2/webkit2.h>

namespace shell {

// The page hears the keys first: one that cancels them (an editor with its own history)
// keeps them. The engine binds no key to its undo on GTK 3 (its editing keys are the
// toolkit's text keys, which have none) and hands the key back unhandled; only then does it
// reach these.
void undo_on_keys(WebKitWebView* view);

} // namespace shell
