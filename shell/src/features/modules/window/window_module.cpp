#include "modules/core_modules.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"
#include "shell/gobject.hpp"
#include "window_control/monitors.hpp"
#include "window_control/theme.hpp"
#include "window_control/window_actions.hpp"
#include "window_control/window_creation.hpp"
#include "window_control/window_functions.hpp"
#include "window_control/window_target.hpp"

#include <algorithm>

namespace shell {

namespace {

// GTK 3 scale factors are whole numbers, 1 on an ordinary screen and 2 on a doubled one. Sizes and
// positions from GTK and GDK are in logical units, so the helpers below pass this factor along
// with them.
int scale_of(GtkWindow* window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

// Null until the window is realized.
GdkWindow* surface_of(GtkWindow* window) {
    return gtk_widget_get_window(GTK_WIDGET(window));
}

// Without a surface the flags are empty, so is_fullscreen, is_maximized and is_minimized each
// answer false for a window not yet realized, rather than failing.
GdkWindowState state_of(GtkWindow* window) {
    GdkWindow* surface = surface_of(window);
    return surface ? gdk_window_get_state(surface) : GdkWindowState{};
}

// The content area in root coordinates.
GdkRectangle inner_rect(GtkWindow* window) {
    GdkRectangle rect{};
    // This size leaves out the frame of the window manager, which is what separates it from
    // outer_rect. It is also available before the window is realized, so only the position needs
    // two ways of being read.
    gtk_window_get_size(window, &rect.width, &rect.height);
    if (GdkWindow* surface = surface_of(window)) {
        gdk_window_get_origin(surface, &rect.x, &rect.y);
    } else {
        gtk_window_get_position(window, &rect.x, &rect.y);
    }
    return rect;
}

// The window with the frame the window manager puts around it.
GdkRectangle outer_rect(GtkWindow* window) {
    GdkWindow* surface = surface_of(window);
    if (surface == nullptr) {
        // With no surface there are no frame extents to ask for, so the outer figures equal the
        // inner ones until the window is realized.
        return inner_rect(window);
    }
    GdkRectangle rect{};
    gdk_window_get_frame_extents(surface, &rect);
    return rect;
}

// GDK does not follow the window manager's "above" state, so this reads what it says.
bool is_above(GtkWindow* window) {
    GdkWindow* surface = surface_of(window);
    if (surface == nullptr) {
        return false;
    }
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    // The limit of 1024 is in bytes of the X property, where an atom takes four, so up to 256
    // states are read. The call fails when the window manager has set no such property, which here
    // means "not above".
    if (!gdk_property_get(surface, gdk_atom_intern_static_string("_NET_WM_STATE"),
                          gdk_atom_intern_static_string("ATOM"), 0, 1024, FALSE, &type, &format,
                          &length, &data)) {
        return false;
    }
    // The buffer belongs to the caller once the call succeeds, so it is held here to be released
    // on every way out. The atoms pointer below only borrows it and must not outlive it.
    const GString_ptr held(reinterpret_cast<char*>(data));
    // For a property of type ATOM, GDK gives back its own GdkAtom values, which are pointer-sized,
    // and counts length in bytes. With 8-byte pointers two states give length 16, and 16 / 8 = 2
    // entries to search. Dividing by the 4 bytes of an X atom would run past the end.
    const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
    const GdkAtom above = gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE");
    // Interned atoms can be compared by value, with no need for their names. An empty list finds
    // nothing, so the answer is false.
    return std::find(atoms, atoms + length / sizeof(GdkAtom), above) !=
           atoms + length / sizeof(GdkAtom);
}

// A command that reads something off the target window.
template <typename Query> Command on_window(Query query) {
    // The query is captured by copy because the command is stored in the table and runs long after
    // on_window has returned.
    return [query](ModuleCall& call) -> CommandResult {
        auto window = target_window(call, "window");
        // A target that cannot be resolved ends the command with that error, so a query is never
        // run without a window and needs no check of its own.
        if (!window) {
            return Error{window.error()};
        }
        // The query's result may be a bool, a number, a string or ready JSON. Parentheses matter:
        // with braces the JSON library may wrap the value in a one-element array.
        return nlohmann::json(query(window.value()->gtk_window()));
    };
}

// Turns a bit test into a real boolean. The query returns the masked flags, so a fullscreen window
// gives 16, and the comparison with 0 makes the reply true instead of the number 16.
template <typename Query> Command on_state(Query query) {
    return on_window([query](GtkWindow* window) { return query(state_of(window)) != 0; });
}

nlohmann::json inner_size(GtkWindow* window) {
    const GdkRectangle r = inner_rect(window);
    return device_size(r.width, r.height, scale_of(window));
}

nlohmann::json outer_size(GtkWindow* window) {
    const GdkRectangle r = outer_rect(window);
    return device_size(r.width, r.height, scale_of(window));
}

nlohmann::json inner_position(GtkWindow* window) {
    const GdkRectangle r = inner_rect(window);
    return device_position(r.x, r.y, scale_of(window));
}

nlohmann::json outer_position(GtkWindow* window) {
    const GdkRectangle r = outer_rect(window);
    return device_position(r.x, r.y, scale_of(window));
}

// The surface lets GDK choose the monitor for the whole window. Before there is one, the window's
// top left corner decides, and GDK takes the nearest monitor if that point lies on none.
nlohmann::json current_monitor(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GdkWindow* surface = surface_of(window)) {
        return monitor_json(gdk_display_get_monitor_at_window(display, surface));
    }
    const GdkRectangle r = inner_rect(window);
    return monitor_json(gdk_display_get_monitor_at_point(display, r.x, r.y));
}

nlohmann::json cursor_position(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // A display may have no seat, and a seat may have no pointer, as on a touch-only machine. The
    // reply is then JSON null, which differs from a pointer resting at 0, 0.
    if (pointer == nullptr) {
        return nullptr;
    }
    int x = 0;
    int y = 0;
    // The position is in root coordinates, not relative to the window. The window only supplies
    // the display and the scale.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return device_position(x, y, scale_of(window));
}

std::string theme(GtkWindow* window) {
    GtkSettings* settings = gtk_settings_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)));
    // Must be a gboolean, not a bool: g_object_get writes a whole gboolean through this pointer,
    // and a bool would be too small for it.
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &name, nullptr);
    // g_object_get hands over a fresh copy of the string, so it has to be released here. It may be
    // null, which is passed on as an empty name.
    GString_ptr theme_name(name);
    const char* forced = g_getenv("GTK_THEME");
    // An unset GTK_THEME is passed as no value at all, which keeps it apart from one that is set
    // but empty.
    const DrawnTheme drawn =
        drawn_theme(forced ? std::optional<std::string_view>(forced) : std::nullopt,
                    prefer_dark != FALSE, theme_name ? theme_name.get() : "");
    return std::string(theme_text(drawn));
}

// Works on a point rather than a target window, so it does not go through on_window. Both
// coordinates are required, and x is checked first, so a call lacking both reports x.
CommandResult monitor_from_point(ModuleCall& call) {
    const Arguments args(call.command, call.payload);
    auto x = args.number("x");
    if (!x) {
        return Error{x.error()};
    }
    auto y = args.number("y");
    if (!y) {
        return Error{y.error()};
    }
    // The caller's window decides which display is searched. If it can no longer be found, the
    // default display serves, so the command does not depend on that window.
    WebviewWindow* caller = call.app.webview_window(call.caller.window);
    GdkDisplay* display = caller ? gtk_widget_get_display(GTK_WIDGET(caller->gtk_window()))
                                 : gdk_display_get_default();
    return monitor_holding(display, x.value(), y.value());
}

// Maximizing needs a window the user may resize; otherwise this leaves it as it is.
CommandResult toggle_maximize(ModuleCall& call) {
    auto window = target_window(call, "window");
    if (!window) {
        return Error{window.error()};
    }
    GtkWindow* gtk = window.value()->gtk_window();
    if (!gtk_window_get_resizable(gtk)) {
        // The reply is null here as well as after a change, so the caller cannot tell from it
        // whether anything was toggled.
        return nlohmann::json(nullptr);
    }
    if (gtk_window_is_maximized(gtk)) {
        gtk_window_unmaximize(gtk);
    } else {
        gtk_window_maximize(gtk);
    }
    return nlohmann::json(nullptr);
}

CommandResult all_windows(ModuleCall& call) {
    // Made an array explicitly, because a default JSON value is null and the reply with no windows
    // should be an empty list.
    nlohmann::json labels = nlohmann::json::array();
    for (const WebviewWindow* window : call.app.webview_windows()) {
        labels.push_back(window->label());
    }
    return labels;
}

GdkDisplay* display_of(GtkWindow* window) {
    return gtk_widget_get_display(GTK_WIDGET(window));
}

class WindowModule final : public Module {
  public:
    explicit WindowModule(std::shared_ptr<CoreServices> services)
        : services_(std::move(services)) {}

    std::string_view name() const override { return "window"; }
    // False tells the caller that no such command exists here, which open_clicked_link, for one,
    // reports as "not found".
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    std::shared_ptr<CoreServices> services_;
    const CommandTable commands_ = {
        {"title", on_window([](GtkWindow* w) {
             const char* title = gtk_window_get_title(w);
             return std::string(title ? title : "");
         })},
        {"inner_size", on_window(inner_size)},
        {"outer_size", on_window(outer_size)},
        {"inner_position", on_window(inner_position)},
        {"outer_position", on_window(outer_position)},
        {"scale_factor", on_window([](GtkWindow* w) { return double(scale_of(w)); })},
        {"is_fullscreen",
         on_state([](GdkWindowState s) { return s & GDK_WINDOW_STATE_FULLSCREEN; })},
        {"is_maximized", on_state([](GdkWindowState s) { return s & GDK_WINDOW_STATE_MAXIMIZED; })},
        {"is_minimized", on_state([](GdkWindowState s) { return s & GDK_WINDOW_STATE_ICONIFIED; })},
        {"is_always_on_top", on_window(is_above)},
        {"is_focused", on_window([](GtkWindow* w) { return gtk_window_is_active(w) != FALSE; })},
        {"is_decorated",
         on_window([](GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; })},
        {"is_resizable", on_window([](GtkWindow* w) { return window_functions(w).resizable; })},
        {"is_closable", on_window([](GtkWindow* w) { return window_functions(w).closable; })},
        {"is_visible",
         on_window([](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; })},
        {"is_enabled",
         on_window([](GtkWindow* w) { return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE; })},
        {"is_maximizable", on_window([](GtkWindow* w) { return window_functions(w).maximizable; })},
        {"is_minimizable", on_window([](GtkWindow* w) { return window_functions(w).minimizable; })},
        {"theme", on_window(theme)},
        {"current_monitor", on_window(current_monitor)},
        {"primary_monitor", on_window([](GtkWindow* w) {
             return monitor_json(gdk_display_get_primary_monitor(display_of(w)));
         })},
        {"available_monitors", on_window([](GtkWindow* w) { return all_monitors(display_of(w)); })},
        {"monitor_from_point", monitor_from_point},
        {"cursor_position", on_window(cursor_position)},
        {"get_all_windows", all_windows},
        {"internal_toggle_maximize", toggle_maximize},
        {"center", on_request(window_actions::center)},
        {"close", on_request(window_actions::close)},
        {"create", on_request(create_window)},
        {"destroy", on_request(window_actions::destroy)},
        {"hide", on_request(window_actions::hide)},
        {"maximize", on_request(window_actions::maximize)},
        {"minimize", on_request(window_actions::minimize)},
        {"request_user_attention", on_request(window_actions::request_user_attention)},
        {"set_always_on_bottom", on_request(window_actions::set_always_on_bottom)},
        {"set_always_on_top", on_request(window_actions::set_always_on_top)},
        {"set_background_color", on_request(window_actions::set_background_color)},
        {"set_badge_count",
         not_offered("GTK 3 and X11 have no badge on a window or its task-bar entry")},
        {"set_badge_label",
         not_offered("GTK 3 and X11 have no badge on a window or its task-bar entry")},
        {"set_closable", on_request(window_actions::set_closable)},
        {"set_content_protected",
         not_offered("X11 cannot keep a window out of screenshots and recordings")},
        {"set_cursor_grab",
         not_offered("the engine owns the pointer over its page and takes a grab back")},
        {"set_cursor_icon",
         not_offered("the engine sets the pointer's shape over its page on every move")},
        {"set_cursor_position", on_request(window_actions::set_cursor_position)},
        {"set_cursor_visible",
         not_offered("the engine sets the pointer's shape over its page on every move")},
        {"set_decorations", on_request(window_actions::set_decorations)},
        {"set_effects", not_offered("GTK 3 has no blur or translucency effects behind a window")},
        {"set_enabled", on_request(window_actions::set_enabled)},
        {"set_focus", on_request(window_actions::set_focus)},
        {"set_focusable", on_request(window_actions::set_focusable)},
        {"set_fullscreen", on_request(window_actions::set_fullscreen)},
        {"set_icon", on_request([this](ModuleCall& call) {
             return window_actions::set_icon(call, services_->resources);
         })},
        {"set_ignore_cursor_events", on_request(window_actions::set_ignore_cursor_events)},
        {"set_max_size", on_request(window_actions::set_max_size)},
        {"set_maximizable", on_request(window_actions::set_maximizable)},
        {"set_min_size", on_request(window_actions::set_min_size)},
        {"set_minimizable", on_request(window_actions::set_minimizable)},
        {"set_overlay_icon",
         not_offered("GTK 3 and X11 have no overlay on a window's task-bar entry")},
        {"set_position", on_request(window_actions::set_position)},
        {"set_progress_bar",
         not_offered("GTK 3 and X11 have no progress on a window's task-bar entry")},
        {"set_resizable", on_request(window_actions::set_resizable)},
        {"set_shadow", not_offered("the window manager draws a window's shadow, not the program")},
        {"set_simple_fullscreen", not_offered("X11 has one kind of full screen: set_fullscreen")},
        {"set_size", on_request(window_actions::set_size)},
        {"set_size_constraints", on_request(window_actions::set_size_constraints)},
        {"set_skip_taskbar", on_request(window_actions::set_skip_taskbar)},
        {"set_theme",
         not_offered("GTK 3 themes the whole application, not one window: set_app_theme")},
        {"set_title", on_request(window_actions::set_title)},
        {"set_title_bar_style",
         not_offered("the window manager draws the title bar, not the program")},
        {"set_visible_on_all_workspaces",
         on_request(window_actions::set_visible_on_all_workspaces)},
        {"show", on_request(window_actions::show)},
        {"start_dragging", on_request(window_actions::start_dragging)},
        {"start_resize_dragging", on_request(window_actions::start_resize_dragging)},
        {"toggle_maximize", on_request(toggle_maximize)},
        {"unmaximize", on_request(window_actions::unmaximize)},
        {"unminimize", on_request(window_actions::unminimize)},
    };
};

} // namespace

std::unique_ptr<Module> make_window_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<WindowModule>(std::move(services));
}

} // namespace shell
