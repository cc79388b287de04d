#pragma once
// Keeps the size, place and maximized state of the described windows across runs, in one
// file of the user's state folder. The file is read once, at the first window; changes are
// written a moment after the window stops changing, and at once when it closes.

#include "shell/description.hpp"
#include "window_memory/window_state.hpp"

#include <gtk/gtk.h>
#include <map>
#include <optional>
#include <string>
#include <utility>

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
    // Reads the followed windows' geometry now, while they are still on screen: once a window
    // is being destroyed it is off the screen, and only its last size is known.
    void capture_all();

  private:
    struct Followed {
        std::string label;
        // The size the last configure event gave, until a capture has taken it in.
        std::optional<std::pair<int, int>> unsaved_size;
        GdkWindowState flags{};
    };
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    void load_once();
    void schedule_save();
    void capture(GtkWindow* window, Followed& followed);
    void capture_now(GtkWindow* window);
    void take_unsaved(Followed& followed);
    WindowState& state_of(GtkWindow* window, const Followed& followed);
    void save();

    std::string file_;
    bool loaded_ = false;
    WindowStates states_;
    WindowStates written_;
    std::map<GtkWindow*, Followed> followed_;
    guint pending_ = 0;
};

} // namespace shell
