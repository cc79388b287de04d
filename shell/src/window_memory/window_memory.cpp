/*
 * Carries window geometry from one run into the next, keyed by window label. Before a window is
 * made, recall lays the kept state over the described settings; follow then ties the live window
 * to this object through GTK signals. Each change restarts one timer, and when it fires, capture
 * reads the followed windows into states_ and save writes them out if they differ from written_,
 * the copy of what the file was last known to hold. The window pointers are borrowed, so an entry
 * has to leave followed_ when its window is destroyed.
 */
#include "window_memory/window_memory.hpp"

#include "shell/gobject.hpp"

#include <cmath>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <vector>

namespace shell {

namespace {

// Long enough that a resize or move by hand is one write, short enough that a crash or a
// SIGTERM right after loses nothing a user would notice.
constexpr guint save_delay_ms = 800;

int logical(double pixels) {
    return static_cast<int>(std::lround(pixels));
}

// An absent limit stays absent and does not become 0; a present one is rounded, so 640.5 gives
// 641.
std::optional<int> length(const std::optional<double>& value) {
    return value ? std::optional<int>(logical(*value)) : std::nullopt;
}

// Only where the desktop lets programs place their windows.
bool places_windows(GdkDisplay* display) {
    // Wayland gives a program no global window position to read or set, so a place is kept and
    // used on X11 alone.
    return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

// With monitors A, B and C, and B the primary, the result is B, A, C. Without a primary the
// display's own order stands.
std::vector<Rectangle> work_areas(GdkDisplay* display) {
    std::vector<Rectangle> areas;
    if (display == nullptr) {
        return areas;
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        const Rectangle kept{area.x, area.y, area.width, area.height};
        // The primary monitor first: it takes a window whose monitor is gone.
        if (monitor == primary) {
            areas.insert(areas.begin(), kept);
        } else {
            areas.push_back(kept);
        }
    }
    return areas;
}

} // namespace

WindowMemory::WindowMemory(std::string file) : file_(std::move(file)) {}

// The timer and the signal handlers hold a bare pointer to this object, so both must go before it
// does. Windows still open are captured first, which also covers a change whose timer had not
// fired.
WindowMemory::~WindowMemory() {
    if (pending_ != 0) {
        g_source_remove(pending_);
    }
    for (const auto& [label, window] : followed_) {
        capture(label, window);
        g_signal_handlers_disconnect_by_data(window, this);
    }
    save();
}

void WindowMemory::load_once() {
    // Marked as loaded before the read, so a missing file is not tried again and simply leaves no
    // states.
    if (std::exchange(loaded_, true)) {
        return;
    }
    gchar* raw = nullptr;
    gsize size = 0;
    if (g_file_get_contents(file_.c_str(), &raw, &size, nullptr)) {
        GString_ptr text(raw);
        states_ = read_window_states(std::string_view(text.get(), size));
    }
    // The starting point for save: a run that changes nothing writes nothing.
    written_ = states_;
}

WindowSettings WindowMemory::recall(const WindowSettings& described) {
    load_once();
    auto found = states_.find(described.label);
    if (found == states_.end()) {
        return described;
    }
    GdkDisplay* display = gdk_display_get_default();
    WindowState kept = found->second;
    // Only the local copy loses its position. The one in states_ survives a session that cannot
    // place windows and is written back with the rest.
    if (!places_windows(display)) {
        kept.position.reset();
    }
    const SizeLimits limits{length(described.min_width), length(described.min_height),
                            length(described.max_width), length(described.max_height)};
    const std::vector<Rectangle> areas = work_areas(display);
    const WindowState state = fitted(kept, limits, areas);
    WindowSettings settings = described;
    // A window of fixed size keeps its described size, yet still returns to its remembered place.
    if (described.resizable) {
        settings.width = state.width;
        settings.height = state.height;
        settings.maximized = state.maximized;
    }
    if (state.position) {
        // The window's constructor looks at center before x and y, so leaving it set would hide
        // the remembered place.
        settings.center = false;
        settings.x = state.position->x;
        settings.y = state.position->y;
    }
    return settings;
}

void WindowMemory::follow(GtkWindow* window, const WindowSettings& settings) {
    // Needed even without a recall before it: saving from empty states would drop the other
    // windows' entries from the file.
    load_once();
    followed_[settings.label] = window;
    const auto changed = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<WindowMemory*>(self)->schedule_save();
        return FALSE;
    };
    g_signal_connect(window, "configure-event", G_CALLBACK(changed), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(changed), this);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                         static_cast<WindowMemory*>(self)->forget(GTK_WINDOW(widget));
                     }),
                     this);
}

// Changes at 0, 300 and 600 ms lead to one write, at about 1400 ms.
void WindowMemory::schedule_save() {
    if (pending_ != 0) {
        g_source_remove(pending_);
    }
    pending_ = g_timeout_add(
        save_delay_ms,
        +[](gpointer self) -> gboolean {
            auto& memory = *static_cast<WindowMemory*>(self);
            // The source ends with this call, so its id must not be left for a later
            // g_source_remove.
            memory.pending_ = 0;
            for (const auto& [label, window] : memory.followed_) {
                memory.capture(label, window);
            }
            memory.save();
            return G_SOURCE_REMOVE;
        },
        this);
}

void WindowMemory::capture(const std::string& label, GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (surface == nullptr || !gtk_widget_get_mapped(widget)) {
        return; // hidden or not yet shown: what it had stays
    }
    const GdkWindowState flags = gdk_window_get_state(surface);
    auto [found, fresh] = states_.try_emplace(label);
    WindowState& state = found->second;
    if (fresh) {
        // Until it has had a size of its own, the one it was made with.
        gtk_window_get_default_size(window, &state.width, &state.height);
    }
    // Fullscreen changes nothing kept: a window maximized before it is still remembered as
    // maximized.
    if (flags & GDK_WINDOW_STATE_FULLSCREEN) {
        return;
    }
    // A 1200 by 800 window that gets maximized changes only this flag, and 1200 by 800 stays as
    // the size to restore.
    state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (flags & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_TILED)) {
        return; // the size to come back to is the one from before
    }
    gtk_window_get_size(window, &state.width, &state.height);
    if (places_windows(gtk_widget_get_display(widget))) {
        Position position;
        gtk_window_get_position(window, &position.x, &position.y);
        state.position = position;
    }
}

void WindowMemory::save() {
    if (states_ == written_) {
        return;
    }
    GString_ptr folder(g_path_get_dirname(file_.c_str()));
    if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
        g_warning("cannot keep the window sizes: cannot make %s: %s", folder.get(),
                  g_strerror(errno));
        return;
    }
    const std::string text = window_states_text(states_);
    GError_ptr error;
    // The consistent mode leaves either the old file or the new one whole after a crash. On
    // failure written_ keeps its old value, so the next save tries again.
    if (!g_file_set_contents_full(file_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, out(error))) {
        g_warning("cannot keep the window sizes: %s", error->message);
        return;
    }
    written_ = states_;
}

// Searches by pointer, as the signal brings no label. The capture comes before the erase because
// it uses the entry's key, and the loop must end there since the iterator is no longer valid.
void WindowMemory::forget(GtkWindow* window) {
    for (auto found = followed_.begin(); found != followed_.end(); ++found) {
        if (found->second == window) {
            capture(found->first, window);
            followed_.erase(found);
            save();
            return;
        }
    }
}

} // namespace shell
