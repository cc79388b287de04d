#pragma once
// Asks the user whether a download that no click of theirs started may be saved.

#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace shell {

// Shows a dialog on `window` naming the page's origin and the file; `answer` runs once with
// the user's choice. Closing the dialog, or the window, declines.
void ask_to_save(GtkWindow* window, const std::string& origin, const std::string& name,
                 std::function<void(bool save)> answer);

} // namespace shell
