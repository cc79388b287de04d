/*
 * Builds the access catalogue of the shell's own modules from one table of command names.
 * core_catalogue() turns each row into rules through module_rules(), which gives every command an
 * allow- and a deny- permission and lists the allow- ones of the granted commands in the module's
 * default set. The entry `core` has no commands of its own: its default set names the default sets
 * of the nine modules in the table. Nothing is kept between calls, so each caller gets a catalogue
 * it may change or move from.
 */
#include "shell/access.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace shell::access {

namespace {

// Each module's commands, written once: what the program grants and what it leaves out.
struct ModuleCommands {
    // The views of a row point at string literals, so they stay valid after the table itself is
    // gone.
    std::string_view key;
    std::vector<std::string_view> granted;
    // These get both permissions too, so a capability can name them, but the default set does not
    // include them.
    std::vector<std::string_view> not_granted;
};

// A command belongs in one list of its row. If it stood in both it would still be granted, since
// the default set is filled from the first list whatever the second says.
std::vector<ModuleCommands> core_module_commands() {
    return {
        {"core:app",
         {"bundle_type", "identifier", "name", "version", "shell_version"},
         {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
          "remove_data_store", "set_app_theme", "set_dock_visibility"}},
        {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {}},
        {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
        {"core:menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"},
         {}},
        {"core:path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"},
         {}},
        {"core:resources", {"close"}, {}},
        {"core:tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"},
         {}},
        {"core:webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
         {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
          "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
          "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
          "webview_hide", "webview_show"}},
        {"core:window",
         {"available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "theme",
          "title"},
         {"center",
          "close",
          "create",
          "destroy",
          "hide",
          "maximize",
          "minimize",
          "request_user_attention",
          "set_always_on_bottom",
          "set_always_on_top",
          "set_background_color",
          "set_badge_count",
          "set_badge_label",
          "set_closable",
          "set_content_protected",
          "set_cursor_grab",
          "set_cursor_icon",
          "set_cursor_position",
          "set_cursor_visible",
          "set_decorations",
          "set_effects",
          "set_enabled",
          "set_focus",
          "set_focusable",
          "set_fullscreen",
          "set_icon",
          "set_ignore_cursor_events",
          "set_max_size",
          "set_maximizable",
          "set_min_size",
          "set_minimizable",
          "set_overlay_icon",
          "set_position",
          "set_progress_bar",
          "set_resizable",
          "set_shadow",
          "set_simple_fullscreen",
          "set_size",
          "set_size_constraints",
          "set_skip_taskbar",
          "set_theme",
          "set_title",
          "set_title_bar_style",
          "set_visible_on_all_workspaces",
          "show",
          "start_dragging",
          "start_resize_dragging",
          "toggle_maximize",
          "unmaximize",
          "unminimize"}},
    };
}

// Only underscores change: `allow-` with `set_app_theme` gives `allow-set-app-theme`. Two commands
// of one module that differ only in `_` against `-` would get the same identifier, and the later
// would replace the earlier.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier = std::string(prefix) + std::string(command);
    std::replace(identifier.begin(), identifier.end(), '_', '-');
    return identifier;
}

// The identifier is spelled with hyphens, but the permission holds the command as pages call it:
// `allow-emit-to` allows `emit_to`.
void add_command_permissions(ModuleRules& rules, std::string_view command) {
    const std::string name(command);
    // The first list holds what the permission allows, the second what it denies; the deny-
    // permission below is the mirror image.
    rules.permissions[permission_identifier("allow-", command)] = {
        permission_identifier("allow-", command), {name}, {}, std::nullopt, std::nullopt};
    rules.permissions[permission_identifier("deny-", command)] = {
        permission_identifier("deny-", command), {}, {name}, std::nullopt, std::nullopt};
}

} // namespace

// Either list may be empty. With `close` granted and nothing else, the rules hold `allow-close`
// and `deny-close`, and the default set is just `allow-close`.
ModuleRules module_rules(const std::vector<std::string_view>& granted,
                         const std::vector<std::string_view>& not_granted) {
    ModuleRules rules;
    PermissionSet defaults{"default", "", {}};
    for (std::string_view command : granted) {
        add_command_permissions(rules, command);
        // The set refers to the permission by its identifier, so this spelling must match the key
        // under which add_command_permissions() stored it.
        defaults.permissions.push_back(permission_identifier("allow-", command));
    }
    for (std::string_view command : not_granted) {
        add_command_permissions(rules, command);
    }
    rules.default_set = std::move(defaults);
    return rules;
}

namespace {

// Each item names a set of another module: `core:path:default` is the set `default` under the key
// `core:path`. A module added to the table joins the default set of `core` only once it is listed
// here as well.
ModuleRules core_rules() {
    ModuleRules rules;
    rules.default_set =
        PermissionSet{"default",
                      "",
                      {"core:path:default", "core:event:default", "core:window:default",
                       "core:webview:default", "core:app:default", "core:image:default",
                       "core:resources:default", "core:menu:default", "core:tray:default"}};
    return rules;
}

} // namespace

Catalogue core_catalogue() {
    Catalogue catalogue;
    for (const ModuleCommands& commands : core_module_commands()) {
        catalogue[std::string(commands.key)] = module_rules(commands.granted, commands.not_granted);
    }
    // No row of the table has the bare key `core`, so this entry replaces none of the modules.
    catalogue["core"] = core_rules();
    return catalogue;
}

} // namespace shell::access
