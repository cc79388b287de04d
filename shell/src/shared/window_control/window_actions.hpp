#pragma once
// The window commands that change a window: geometry, state, look and the pointer. Sizes and
// positions are device pixels, as the window queries answer them. Each takes the window's
// "label" (by default the calling window) and answers null.

#include "core_services/resource_table.hpp"
#include "shell/command_table.hpp"

namespace shell::window_actions {

// {width, height}
CommandResult set_size(ModuleCall& call);
// {width, height}, both null to lift the limit
CommandResult set_min_size(ModuleCall& call);
CommandResult set_max_size(ModuleCall& call);
// {minWidth, minHeight, maxWidth, maxHeight}, each optional
CommandResult set_size_constraints(ModuleCall& call);
// {x, y} of the window's frame on the screen
CommandResult set_position(ModuleCall& call);
CommandResult center(ModuleCall& call);

CommandResult show(ModuleCall& call);
CommandResult hide(ModuleCall& call);
CommandResult close(ModuleCall& call);   // as the close button does: the page may be asked
CommandResult destroy(ModuleCall& call); // at once
CommandResult set_focus(ModuleCall& call);
CommandResult minimize(ModuleCall& call);
CommandResult unminimize(ModuleCall& call);
CommandResult maximize(ModuleCall& call);
CommandResult unmaximize(ModuleCall& call);

// {value: true | false}
CommandResult set_fullscreen(ModuleCall& call);
CommandResult set_always_on_top(ModuleCall& call);
CommandResult set_always_on_bottom(ModuleCall& call);
CommandResult set_decorations(ModuleCall& call);
CommandResult set_resizable(ModuleCall& call);
CommandResult set_closable(ModuleCall& call);
CommandResult set_maximizable(ModuleCall& call);
CommandResult set_minimizable(ModuleCall& call);
CommandResult set_skip_taskbar(ModuleCall& call);
CommandResult set_enabled(ModuleCall& call);
CommandResult set_focusable(ModuleCall& call);
CommandResult set_visible_on_all_workspaces(ModuleCall& call);
CommandResult set_ignore_cursor_events(ModuleCall& call);

// {value: text}
CommandResult set_title(ModuleCall& call);
// {value: "informational" | "critical" | null}: null takes the request back
CommandResult request_user_attention(ModuleCall& call);
// {value: [r, g, b, a] | null}, 0 to 255: what shows where the page paints nothing
CommandResult set_background_color(ModuleCall& call);
// {value: image rid | null}, a picture the page opened with the image module: the icon of the
// window's title bar and task-bar entry; null gives it the program's default icon back
CommandResult set_icon(ModuleCall& call, const ResourceTable& images);
// {x, y} inside the window's content area
CommandResult set_cursor_position(ModuleCall& call);
// A move or, with {value: "north-west" | "north" | ... | "west"}, a resize that follows the
// pointer while its button stays down.
CommandResult start_dragging(ModuleCall& call);
CommandResult start_resize_dragging(ModuleCall& call);

} // namespace shell::window_actions
