#pragma once
// Asks the user whether downloads that no click of theirs asked for may be saved. A window
// shows one question at a time: downloads that arrive while it is open join it, and it says
// how many files are waiting, so a page cannot bury the user in dialogs.

#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace shell {

// Asks on `window` about the file `name` from the page's `origin`, or adds it to the question
// open there. `answer` runs once with the user's choice for all of them; closing the dialog,
// or the window, declines. Answers false at once, asking nothing, when the open question
// already holds as many files as it takes.
void ask_to_save(GtkWindow* window, const std::string& origin, const std::string& name,
                 std::function<void(bool save)> answer);

} // namespace shell
