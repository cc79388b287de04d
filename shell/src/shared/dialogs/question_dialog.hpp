#pragma once
// What makes a dialog a question of the window that asks it, on any window manager.

#include <gtk/gtk.h>

namespace shell {

// Makes `dialog` transient for `parent` and modal to it, centred on it and destroyed with it,
// typed as a dialog and without minimise or maximise.
void make_question_of(GtkWindow* parent, GtkWidget* dialog);

} // namespace shell
