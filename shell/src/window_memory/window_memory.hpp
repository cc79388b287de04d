#pragma once
// Keeps the size, place and maximized state of the described windows across runs, in one
// file of the user's state folder. The file is read once, at the first window; changes are
// written a moment after the window stops changing, and at once when it closes.

#include "shell/description.hpp"
#include "window_memory/window_state.hpp"

#include <gtk/gtk.h>
#include <map>
#include <string>

namespace shell {

class WindowMemory {
  public:
    explicit WindowMemory(std::string file);
    ~WindowMemory();
    WindowMemory(const WindowMemory&) = delete;
    WindowMemory& operator=(const WindowMemory&) = delete;

    // The described settings with what was remembered for the window, fitted to this desktop.
    WindowSettings recall(const WindowSettings& described);
    // Notes the window's changes from now on, until it is destroyed.
    void follow(GtkWindow* window, const WindowSettings& settings);

  private:
    void load_once();
    void schedule_save();
    void capture(const std::string& label, GtkWindow* window);
    void save();
    void forget(GtkWindow* window);

    std::string file_;
    bool loaded_ = false;
    WindowStates states_;
    WindowStates written_;
    std::map<std::string, GtkWindow*, std::less<>> followed_;
    guint pending_ = 0;
};

} // namespace shell
