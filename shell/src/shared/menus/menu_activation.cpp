/*
 * Carries out the choice of a menu entry. activate_menu_entry first toggles a check entry, then
 * lets perform run the entry's role on the window's page or its GTK window, and last emits the
 * event to that window, so the payload tells the state after the toggle.
 */
#include "menus/menu_activation.hpp"

#include <webkit2/webkit2.h>

namespace shell {

namespace {

void perform(MenuRole role, WebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    GtkWindow* top = window.gtk_window();
    switch (role) {
    case MenuRole::None:
        break;
    case MenuRole::Undo:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO);
        break;
    case MenuRole::Redo:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO);
        break;
    case MenuRole::Cut:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT);
        break;
    case MenuRole::Copy:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
        break;
    case MenuRole::Paste:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
        break;
    case MenuRole::SelectAll:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case MenuRole::Minimize:
        gtk_window_iconify(top);
        break;
    case MenuRole::Maximize:
        // One entry serves both ways: chosen in a maximized window it restores the earlier size,
        // otherwise it maximizes.
        if (gtk_window_is_maximized(top)) {
            gtk_window_unmaximize(top);
        } else {
            gtk_window_maximize(top);
        }
        break;
    case MenuRole::Close:
        // As the window manager's close button: the window's own close handling decides.
        gtk_window_close(top);
        break;
    }
}

} // namespace

void activate_menu_entry(Application& app, CoreServices& services, const std::string& window,
                         MenuEntry& entry) {
    nlohmann::json payload = {{"id", entry.id}, {"rid", entry.rid}};
    if (entry.kind == MenuKind::Check) {
        entry.checked = !entry.checked;
        payload["checked"] = entry.checked;
        // Comes after the toggle, so that whoever reads the entry because of this notice finds the
        // new state.
        services.menus->changed();
    }
    // The role goes first: the page then hears of an edit already made.
    if (entry.role != MenuRole::None) {
        // The window is looked up by its label at this moment. When none is found the role is
        // skipped, yet the event below is still emitted.
        if (WebviewWindow* shown = app.webview_window(window)) {
            perform(entry.role, *shown);
        }
    }
    services.events.emit(app, menu_event, payload, window);
}

} // namespace shell
