#include "window_control/window_actions.hpp"

#include "images/image_resource.hpp"
#include "images/rgba_colour.hpp"
#include "shell/arguments.hpp"
#include "window_control/window_functions.hpp"
#include "window_control/window_options.hpp"
#include "window_control/window_target.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <webkit2/webkit2.h>

namespace shell::window_actions {

namespace {

// Owns nothing: the references and the plain pointer are good only while the call and the window
// live, so a Target must not be stored.
struct Target {
    WebviewWindow& window;
    GtkWindow* gtk;
    ModuleCall& call;
};

// The window the call names (by default the calling one): what every action here acts on.
Result<Target> window_named(ModuleCall& call, const Arguments&) {
    auto window = target_window(call, "window");
    if (!window) {
        return Error{window.error()};
    }
    return Target{*window.value(), window.value()->gtk_window(), call};
}

int scale_of(GtkWindow* window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

// Device pixels, as pages are told them, to the toolkit's logical ones.
int logical(double device, GtkWindow* window) {
    // Rounds to the nearest whole pixel, halves away from zero: at scale 2, 801 device pixels give
    // 400.5 and so 401.
    return static_cast<int>(std::lround(device / scale_of(window)));
}

// Reads two required numbers and converts both to logical pixels. The first one that fails gives
// the error, and the second is then not read. Negative values pass, since positions may need them;
// set_size does its own range check.
Result<std::pair<int, int>> pair_of(const Target& t, const Arguments& args, std::string_view first,
                                    std::string_view second) {
    auto a = args.number(first);
    if (!a) {
        return Error{a.error()};
    }
    auto b = args.number(second);
    if (!b) {
        return Error{b.error()};
    }
    return std::pair{logical(a.value(), t.gtk), logical(b.value(), t.gtk)};
}

// An optional number: absent or null means not given.
Result<std::optional<int>> optional_length(const Target& t, const Arguments& args,
                                           std::string_view key) {
    auto number = args.optional_number(key);
    if (!number) {
        return Error{number.error()};
    }
    if (!number.value()) {
        return std::optional<int>();
    }
    // Checked before rounding, so -0.4 is refused instead of turning into 0.
    if (*number.value() < 0) {
        return args.invalid(key, "a size cannot be negative");
    }
    return std::optional<int>(logical(*number.value(), t.gtk));
}

// The size limits as geometry hints; GTK keeps them until they are set again.
struct Limits {
    std::optional<int> min_width, min_height, max_width, max_height;
};

// Replaces all limits at once, so callers must pass the complete set, including those that are not
// changing. With no limit set the mask stays 0, which lifts the earlier hints.
void apply_limits(GtkWindow* window, const Limits& limits) {
    GdkGeometry geometry{};
    int mask = 0;
    // One hint covers both width and height, so a side without a limit needs a value that does not
    // bind: 0 here, G_MAXINT for the maximum. With only a minimum width of 300, the pair becomes
    // 300 by 0.
    if (limits.min_width || limits.min_height) {
        geometry.min_width = limits.min_width.value_or(0);
        geometry.min_height = limits.min_height.value_or(0);
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (limits.max_width || limits.max_height) {
        geometry.max_width = limits.max_width.value_or(G_MAXINT);
        geometry.max_height = limits.max_height.value_or(G_MAXINT);
        mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
    // GTK has no getter for these hints, so a copy is kept for limits_of. The window owns it: the
    // deleter runs when a later call replaces it or the window goes away.
    g_object_set_data_full(G_OBJECT(window), "shell-size-limits", new Limits(limits),
                           [](gpointer data) { delete static_cast<Limits*>(data); });
}

// Returns a copy, because apply_limits frees the stored one when it puts the new set in its place.
// A window with neither stored limits nor settings under its label has none.
Limits limits_of(const Target& t) {
    if (auto* kept =
            static_cast<Limits*>(g_object_get_data(G_OBJECT(t.gtk), "shell-size-limits"))) {
        return *kept;
    }
    Limits limits;
    for (const WindowSettings& settings : t.call.app.description().windows) {
        if (settings.label == t.window.label()) {
            // Lengths from the settings are rounded but not divided by the scale, unlike those
            // from a page.
            const auto length = [&](const std::optional<double>& v) {
                return v ? std::optional<int>(static_cast<int>(std::lround(*v))) : std::nullopt;
            };
            limits = {length(settings.min_width), length(settings.min_height),
                      length(settings.max_width), length(settings.max_height)};
        }
    }
    return limits;
}

Result<void> set_limit_pair(const Target& t, const Arguments& args, bool minimum) {
    auto width = optional_length(t, args, "width");
    if (!width) {
        return Error{width.error()};
    }
    auto height = optional_length(t, args, "height");
    if (!height) {
        return Error{height.error()};
    }
    // Starts from the present limits so that setting the minimum keeps the maximum, and the other
    // way round. Within the chosen pair both sides are overwritten: a width without a height drops
    // the earlier height limit.
    Limits limits = limits_of(t);
    (minimum ? limits.min_width : limits.max_width) = width.value();
    (minimum ? limits.min_height : limits.max_height) = height.value();
    apply_limits(t.gtk, limits);
    return {};
}

// One of the window's functions changed, the others as they were.
template <typename Change> void change_functions(const Target& t, Change change) {
    WindowFunctions functions = window_functions(t.gtk);
    change(functions);
    set_window_functions(t.gtk, functions);
}

// The kit's setters, on the window the call names.
template <typename Act> CommandResult window_action(ModuleCall& call, Act act) {
    return on_target(call, window_named, act);
}

template <typename Apply> CommandResult window_flag(ModuleCall& call, Apply apply) {
    return on_flag(call, window_named, "value", apply);
}

// For actions that take no arguments and cannot fail. The lambda borrows apply by reference, so it
// has to run before this function returns.
template <typename Apply> CommandResult on_window(ModuleCall& call, Apply apply) {
    return window_action(call, [&](const Target& t, const Arguments&) -> Result<void> {
        apply(t.gtk);
        return {};
    });
}

GdkDevice* pointer_of(GtkWindow* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    // A display may have no seat, and a seat no pointer; callers must handle null.
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// The button held down now, as the window manager wants to hear it for a drag.
Result<std::pair<int, int>> pointer_on_screen(GtkWindow* window) {
    GdkDevice* pointer = pointer_of(window);
    if (pointer == nullptr) {
        return Error{"there is no pointer to drag with"};
    }
    int x = 0;
    int y = 0;
    // These are root coordinates in logical pixels, the unit the begin-drag calls take, so they do
    // not go through logical().
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return std::pair{x, y};
}

Result<GdkWindowEdge> edge_named(const Arguments& args) {
    auto name = args.text("value");
    if (!name) {
        return Error{name.error()};
    }
    static const std::pair<std::string_view, GdkWindowEdge> edges[] = {
        {"north-west", GDK_WINDOW_EDGE_NORTH_WEST}, {"north", GDK_WINDOW_EDGE_NORTH},
        {"north-east", GDK_WINDOW_EDGE_NORTH_EAST}, {"east", GDK_WINDOW_EDGE_EAST},
        {"south-east", GDK_WINDOW_EDGE_SOUTH_EAST}, {"south", GDK_WINDOW_EDGE_SOUTH},
        {"south-west", GDK_WINDOW_EDGE_SOUTH_WEST}, {"west", GDK_WINDOW_EDGE_WEST},
    };
    // Names must match exactly, lower case and hyphen included; "northwest" is an error.
    for (const auto& [known, edge] : edges) {
        if (known == name.value()) {
            return edge;
        }
    }
    return args.invalid("value", "unknown edge \"" + name.value() + "\"");
}

} // namespace

CommandResult set_size(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto size = pair_of(t, args, "width", "height");
        if (!size) {
            return Error{size.error()};
        }
        // Checked after scaling, because GTK needs at least 1 logical pixel. At scale 2, a width
        // of 1 becomes 0.5, rounds to 1 and passes; at scale 3 it rounds to 0 and is refused.
        if (size.value().first < 1 || size.value().second < 1) {
            return args.invalid("width", "a window is at least one pixel wide and high");
        }
        gtk_window_resize(t.gtk, size.value().first, size.value().second);
        return {};
    });
}

CommandResult set_min_size(ModuleCall& call) {
    return window_action(
        call, [](const Target& t, const Arguments& args) { return set_limit_pair(t, args, true); });
}

CommandResult set_max_size(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) {
        return set_limit_pair(t, args, false);
    });
}

CommandResult set_size_constraints(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        // Begins empty rather than from limits_of, so a key that is absent or null lifts that
        // limit. Nothing is applied until all four have been read.
        Limits limits;
        const std::pair<const char*, std::optional<int> Limits::*> keys[] = {
            {"minWidth", &Limits::min_width},
            {"minHeight", &Limits::min_height},
            {"maxWidth", &Limits::max_width},
            {"maxHeight", &Limits::max_height},
        };
        for (const auto& [key, field] : keys) {
            auto length = optional_length(t, args, key);
            if (!length) {
                return Error{length.error()};
            }
            limits.*field = length.value();
        }
        apply_limits(t.gtk, limits);
        return {};
    });
}

CommandResult set_position(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto position = pair_of(t, args, "x", "y");
        if (!position) {
            return Error{position.error()};
        }
        gtk_window_move(t.gtk, position.value().first, position.value().second);
        return {};
    });
}

// Centres in the work area, so panels are left out of the sum. With a work area at (0, 32) of 1920
// by 1048 and a window of 800 by 600, the window goes to (560, 256).
CommandResult center(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w));
        // Without a surface there is no current monitor to ask for, so the primary one is used,
        // then the first. With no monitor at all the window stays where it is.
        GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface)
                                      : gdk_display_get_primary_monitor(display);
        if (monitor == nullptr) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) {
            return;
        }
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        int width = 0;
        int height = 0;
        gtk_window_get_size(w, &width, &height);
        gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    });
}

CommandResult show(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

CommandResult hide(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_widget_hide(GTK_WIDGET(w)); });
}

// Takes the same path as the window's close button, so a delete-event handler can still keep the
// window open.
CommandResult close(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_close(w); });
}

// Sends no delete-event first, so a handler for it gets no say, unlike with close.
CommandResult destroy(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_widget_destroy(GTK_WIDGET(w)); });
}

// Presenting also shows a hidden window and restores a minimized one.
CommandResult set_focus(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_present(w); });
}

CommandResult minimize(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_iconify(w); });
}

CommandResult unminimize(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_deiconify(w); });
}

CommandResult maximize(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_maximize(w); });
}

CommandResult unmaximize(ModuleCall& call) {
    return on_window(call, [](GtkWindow* w) { gtk_window_unmaximize(w); });
}

CommandResult set_fullscreen(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        on ? gtk_window_fullscreen(t.gtk) : gtk_window_unfullscreen(t.gtk);
    });
}

CommandResult set_always_on_top(ModuleCall& call) {
    return window_flag(call,
                       [](const Target& t, bool on) { gtk_window_set_keep_above(t.gtk, on); });
}

CommandResult set_always_on_bottom(ModuleCall& call) {
    return window_flag(call,
                       [](const Target& t, bool on) { gtk_window_set_keep_below(t.gtk, on); });
}

CommandResult set_decorations(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) { gtk_window_set_decorated(t.gtk, on); });
}

CommandResult set_resizable(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        change_functions(t, [on](WindowFunctions& f) { f.resizable = on; });
    });
}

CommandResult set_closable(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        change_functions(t, [on](WindowFunctions& f) { f.closable = on; });
    });
}

CommandResult set_maximizable(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        change_functions(t, [on](WindowFunctions& f) { f.maximizable = on; });
    });
}

CommandResult set_minimizable(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        change_functions(t, [on](WindowFunctions& f) { f.minimizable = on; });
    });
}

CommandResult set_skip_taskbar(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        gtk_window_set_skip_taskbar_hint(t.gtk, on);
        gtk_window_set_skip_pager_hint(t.gtk, on);
    });
}

CommandResult set_enabled(ModuleCall& call) {
    // Insensitivity reaches everything inside the window, the web view included.
    return window_flag(
        call, [](const Target& t, bool on) { gtk_widget_set_sensitive(GTK_WIDGET(t.gtk), on); });
}

CommandResult set_focusable(ModuleCall& call) {
    return window_flag(call,
                       [](const Target& t, bool on) { gtk_window_set_accept_focus(t.gtk, on); });
}

CommandResult set_visible_on_all_workspaces(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        on ? gtk_window_stick(t.gtk) : gtk_window_unstick(t.gtk);
    });
}

// An empty input shape lets every click through to what lies below; none restores it.
CommandResult set_ignore_cursor_events(ModuleCall& call) {
    return window_flag(call, [](const Target& t, bool on) {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(t.gtk));
        // The shape belongs to the GDK window, so before the widget is realized nothing happens
        // and nothing is remembered.
        if (surface == nullptr) {
            return;
        }
        if (on) {
            cairo_region_t* nothing = cairo_region_create();
            gdk_window_input_shape_combine_region(surface, nothing, 0, 0);
            // The region remains ours after the call and has to be freed here.
            cairo_region_destroy(nothing);
        } else {
            gdk_window_input_shape_combine_region(surface, nullptr, 0, 0);
        }
    });
}

CommandResult set_title(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto title = args.text("value");
        if (!title) {
            return Error{title.error()};
        }
        gtk_window_set_title(t.gtk, title.value().c_str());
        return {};
    });
}

// X11 knows one kind of request: the urgency hint, until the user turns to the window.
CommandResult request_user_attention(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto kind = args.optional_text("value");
        if (!kind) {
            return Error{kind.error()};
        }
        // Both kinds set the same hint; the name is checked only to report unknown ones. A missing
        // or null value is valid and clears the hint.
        if (kind.value() && *kind.value() != "informational" && *kind.value() != "critical") {
            return args.invalid("value", "unknown kind \"" + *kind.value() + "\"");
        }
        gtk_window_set_urgency_hint(t.gtk, kind.value().has_value());
        return {};
    });
}

CommandResult set_background_color(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto colour = read_colour(args, "value");
        if (!colour) {
            return Error{colour.error()};
        }
        // A missing colour is not an error: the fixed default takes its place.
        const GdkRGBA rgba = gdk_rgba_of(colour.value().value_or(0xffffffff));
        webkit_web_view_set_background_color(t.window.web_view(), &rgba);
        return {};
    });
}

CommandResult set_icon(ModuleCall& call, const ResourceTable& images) {
    return window_action(call, [&images](const Target& t, const Arguments& args) -> Result<void> {
        auto picture = icon_argument(images, args, "value", "window icon");
        if (!picture) {
            return Error{picture.error()};
        }
        // With no picture given, the window goes back to the application's default icon.
        const RawIcon& fallback = t.call.app.description().default_window_icon;
        GRef<GdkPixbuf> icon = picture.value()
                                   ? pixbuf_of(*picture.value())
                                   : pixbuf_of(fallback.width, fallback.height, fallback.rgba);
        // GTK takes its own reference, so ours may end with this scope.
        gtk_window_set_icon(t.gtk, icon.get());
        return {};
    });
}

CommandResult set_cursor_position(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        auto position = pair_of(t, args, "x", "y");
        if (!position) {
            return Error{position.error()};
        }
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(t.gtk));
        GdkDevice* pointer = pointer_of(t.gtk);
        if (surface == nullptr || pointer == nullptr) {
            return Error{"the window is not on screen"};
        }
        int x = 0;
        int y = 0;
        // The position counts from the window's surface, but warping needs screen coordinates, so
        // the origin is added. With an origin of (100, 50) and scale 2, a request for (40, 20)
        // becomes (20, 10) and lands on (120, 60).
        gdk_window_get_origin(surface, &x, &y);
        gdk_device_warp(pointer, gtk_widget_get_screen(GTK_WIDGET(t.gtk)),
                        x + position.value().first, y + position.value().second);
        return {};
    });
}

CommandResult start_dragging(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments&) -> Result<void> {
        auto at = pointer_on_screen(t.gtk);
        if (!at) {
            return Error{at.error()};
        }
        // The primary button is assumed rather than looked up, and the window manager takes over
        // the move from here.
        gtk_window_begin_move_drag(t.gtk, GDK_BUTTON_PRIMARY, at.value().first, at.value().second,
                                   GDK_CURRENT_TIME);
        return {};
    });
}

CommandResult start_resize_dragging(ModuleCall& call) {
    return window_action(call, [](const Target& t, const Arguments& args) -> Result<void> {
        // The edge is read before the pointer, so an unknown name is the error reported even when
        // there is no pointer.
        auto edge = edge_named(args);
        if (!edge) {
            return Error{edge.error()};
        }
        auto at = pointer_on_screen(t.gtk);
        if (!at) {
            return Error{at.error()};
        }
        gtk_window_begin_resize_drag(t.gtk, edge.value(), GDK_BUTTON_PRIMARY, at.value().first,
                                     at.value().second, GDK_CURRENT_TIME);
        return {};
    });
}

} // namespace shell::window_actions
