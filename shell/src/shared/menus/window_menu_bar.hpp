#pragma once
// The place for a menu bar at the top of a window. Made the first time a window gets a menu:
// the web view then moves into a box below the bar, and stays there.

#include "shell/application.hpp"
#include "shell/gobject.hpp"

#include <gtk/gtk.h>

namespace shell {

class WindowMenuBar {
  public:
    explicit WindowMenuBar(WebviewWindow& window);
    WindowMenuBar(const WindowMenuBar&) = delete;
    WindowMenuBar& operator=(const WindowMenuBar&) = delete;
    ~WindowMenuBar();

    // Shows the bar in place of the one before; the shortcuts work while the window has focus.
    void show(GRef<GtkWidget> bar, GRef<GtkAccelGroup> shortcuts);
    void clear();

    // False once the window was destroyed, or for another window under the same label.
    bool serves(const WebviewWindow& window) const {
        return !gone_ && window_.get() == window.gtk_window();
    }

  private:
    GRef<GtkWindow> window_;
    GRef<GtkWidget> box_;
    GRef<GtkWidget> bar_;
    GRef<GtkAccelGroup> shortcuts_;
    gulong destroyed_ = 0;
    bool gone_ = false;
};

} // namespace shell
