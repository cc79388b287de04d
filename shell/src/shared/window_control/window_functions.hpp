#pragma once
// What a window lets its user do to it through the window manager. GTK 3 has a switch for
// resizing and closing but none for minimizing and maximizing, so the shell keeps all four
// with the window, from whatever made it, and gives the window manager what follows from them.

#include <gtk/gtk.h>

namespace shell {

struct WindowFunctions {
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true; // offered only while the window is resizable too
    bool closable = true;
};

// Keeps `functions` as the window's and applies them: to the toolkit at once, and to the
// window manager now and whenever the window gets a window on screen again.
void set_window_functions(GtkWindow* window, const WindowFunctions& functions);

// What the window was given last; a window never given any has the defaults.
WindowFunctions window_functions(GtkWindow* window);

} // namespace shell
