#include "window_memory/window_memory.hpp"

#include "shell/gobject.hpp"
#include "window_memory/state_file.hpp"

#include <cmath>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <tuple>
#include <vector>

namespace shell {

namespace {

// Long enough that a resize or move by hand is one write, short enough that a crash or a
// SIGTERM right after loses nothing a user would notice.
constexpr guint save_delay_ms = 800;

// Rounds to the nearest pixel, where a plain cast would cut: 799.6 becomes 800, not 799.
int logical(double pixels) {
    return static_cast<int>(std::lround(pixels));
}

std::optional<int> length(const std::optional<double>& value) {
    return value ? std::optional<int>(logical(*value)) : std::nullopt;
}

// Only where the desktop lets programs place their windows.
bool places_windows(GdkDisplay* display) {
    return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

// Without a display the list is empty, which makes fitted leave the size and place to the limits
// alone. GDK may know no primary monitor; the areas then stay in its own order and the first one
// takes that role.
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

// The timer and the signal handlers hold a bare pointer to this object, so both have to go before
// it does. Windows still followed give their last noted size first, and one save at the end covers
// them all.
WindowMemory::~WindowMemory() {
    if (pending_ != 0) {
        g_source_remove(pending_);
    }
    for (auto& [window, followed] : followed_) {
        take_unsaved(followed);
        g_signal_handlers_disconnect_by_data(window, this);
    }
    save();
}

void WindowMemory::load_once() {
    if (std::exchange(loaded_, true)) {
        return;
    }
    if (const auto text = read_state_file(file_)) {
        states_ = read_window_states(*text);
    }
    written_ = states_;
}

WindowSettings WindowMemory::recall(const WindowSettings& described) {
    load_once();
    auto found = states_.find(described.label);
    if (found == states_.end()) {
        return described;
    }
    GdkDisplay* display = gdk_display_get_default();
    // A copy, so a place dropped below is dropped for this run only. The stored one stays in
    // states_ and serves again in a later X11 session.
    WindowState kept = found->second;
    if (!places_windows(display)) {
        kept.position.reset();
    }
    const SizeLimits limits{length(described.min_width), length(described.min_height),
                            length(described.max_width), length(described.max_height)};
    const std::vector<Rectangle> areas = work_areas(display);
    const WindowState state = fitted(kept, limits, areas);
    WindowSettings settings = described;
    // A window of fixed size takes only its place from memory; its size stays the described one.
    if (described.resizable) {
        settings.width = state.width;
        settings.height = state.height;
        settings.maximized = state.maximized;
    }
    // Centring would compete with a remembered place, so it is switched off when there is one.
    if (state.position) {
        settings.center = false;
        settings.x = state.position->x;
        settings.y = state.position->y;
    }
    return settings;
}

void WindowMemory::follow(GtkWindow* window, const WindowSettings& settings) {
    // Needed even though recall loads too: a save before the file was read would replace it with
    // this window alone and lose the others.
    load_once();
    followed_[window] = Followed{settings.label, std::nullopt, {}};
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
    // Asked to close, the window is still on screen: where it is can still be read.
    g_signal_connect(window, "delete-event",
                     G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<WindowMemory*>(self)->capture_now(GTK_WINDOW(widget));
                         // FALSE lets the close go on; this handler only looks.
                         return FALSE;
                     }),
                     this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
}

void WindowMemory::capture_now(GtkWindow* window) {
    if (auto found = followed_.find(window); found != followed_.end()) {
        capture(window, found->second);
    }
}

void WindowMemory::capture_all() {
    for (auto& [window, followed] : followed_) {
        capture(window, followed);
    }
}

gboolean WindowMemory::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto& memory = *static_cast<WindowMemory*>(data);
    if (auto found = memory.followed_.find(GTK_WINDOW(widget)); found != memory.followed_.end()) {
        // Only noted here. The next capture reads the window itself and drops the note; it counts
        // only if the window goes away first.
        found->second.unsaved_size = std::pair{event->width, event->height};
        memory.schedule_save();
    }
    return FALSE;
}

gboolean WindowMemory::on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
    auto& memory = *static_cast<WindowMemory*>(data);
    if (auto found = memory.followed_.find(GTK_WINDOW(widget)); found != memory.followed_.end()) {
        found->second.flags = event->new_window_state;
        memory.schedule_save();
    }
    return FALSE;
}

void WindowMemory::on_destroy(GtkWidget* widget, gpointer data) {
    auto& memory = *static_cast<WindowMemory*>(data);
    auto found = memory.followed_.find(GTK_WINDOW(widget));
    if (found == memory.followed_.end()) {
        return;
    }
    // take_unsaved reads the entry, so it has to run before the erase. The erase must happen as
    // well, or capture_all would later touch a destroyed window.
    memory.take_unsaved(found->second);
    memory.followed_.erase(found);
    memory.save();
}

// Each call starts the wait anew: events at 0, 300 and 600 ms lead to one write at 1400 ms.
void WindowMemory::schedule_save() {
    if (pending_ != 0) {
        g_source_remove(pending_);
    }
    pending_ = g_timeout_add(
        save_delay_ms,
        +[](gpointer self) -> gboolean {
            auto& memory = *static_cast<WindowMemory*>(self);
            // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise
            // a later schedule_save would try to remove a source that no longer exists.
            memory.pending_ = 0;
            memory.capture_all();
            memory.save();
            return G_SOURCE_REMOVE;
        },
        this);
}

// The starting size matters when a window is first captured maximized: capture then sets the flag
// but takes no size.
WindowState& WindowMemory::state_of(GtkWindow* window, const Followed& followed) {
    auto [found, fresh] = states_.try_emplace(followed.label);
    if (fresh) {
        // Until it has had a size of its own, the one it was made with.
        gtk_window_get_default_size(window, &found->second.width, &found->second.height);
    }
    return found->second;
}

// Maximized, full screen or tiled, a window's size is not the one to come back to.
constexpr int sized_by_desktop =
    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;

void WindowMemory::capture(GtkWindow* window, Followed& followed) {
    GtkWidget* widget = GTK_WIDGET(window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (surface == nullptr || !gtk_widget_get_mapped(widget)) {
        return; // hidden or not yet shown: what it had stays
    }
    // The live reading below is newer than the noted event, which could otherwise overwrite it
    // when the window is destroyed.
    followed.unsaved_size.reset();
    const GdkWindowState flags = gdk_window_get_state(surface);
    WindowState& state = state_of(window, followed);
    // Full screen hides whether the window was maximized, so the earlier answer stays: a maximized
    // window closed in full screen comes back maximized.
    if (!(flags & GDK_WINDOW_STATE_FULLSCREEN)) {
        state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    }
    if (flags & sized_by_desktop) {
        return;
    }
    // The size leaves out the window manager's frame, while the position below is the corner of
    // that frame.
    gtk_window_get_size(window, &state.width, &state.height);
    if (places_windows(gtk_widget_get_display(widget))) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(surface, &frame);
        state.position = Position{frame.x, frame.y};
    }
}

// Works from the notes alone, without touching the window. Taking the note empties it, so a second
// call changes nothing. The place stays as the last capture left it.
void WindowMemory::take_unsaved(Followed& followed) {
    const auto size = std::exchange(followed.unsaved_size, std::nullopt);
    if (!size || (followed.flags & GDK_WINDOW_STATE_FULLSCREEN)) {
        return; // nothing new since the last capture
    }
    WindowState& state = states_[followed.label];
    state.maximized = (followed.flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (!(followed.flags & sized_by_desktop)) {
        std::tie(state.width, state.height) = *size;
    }
}

void WindowMemory::save() {
    if (states_ == written_) {
        return;
    }
    const GString_ptr folder(g_path_get_dirname(file_.c_str()));
    if (auto usable = private_state_folder(folder.get()); !usable) {
        g_warning("cannot keep the window sizes: %s", usable.error().c_str());
        return;
    }
    const std::string text = window_states_text(states_);
    GError_ptr error;
    if (!g_file_set_contents_full(file_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, out(error))) {
        g_warning("cannot keep the window sizes: %s", error->message);
        return;
    }
    written_ = states_;
}

} // namespace shell
