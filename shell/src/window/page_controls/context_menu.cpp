#include "page_controls/context_menu.hpp"

#include "assets/builtin_address.hpp"
#include "shell/gobject.hpp"
#include "webview_window.hpp"

namespace shell {

namespace {

WebKitBackForwardListItem* destination(WebKitWebView* view, WebKitContextMenuAction action) {
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        return webkit_back_forward_list_get_back_item(history);
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        return webkit_back_forward_list_get_forward_item(history);
    default:
        return nullptr;
    }
}

// An item that runs the engine's editing `command`, offered as the engine can run it now.
// The action is named by the command it runs.
WebKitContextMenuItem* editing_item(WebKitWebView* view, const char* command, const char* label) {
    GRef<GSimpleAction> action = adopt(g_simple_action_new(command, nullptr));
    g_simple_action_set_enabled(action.get(), FALSE);
    g_signal_connect_object(action.get(), "activate",
                            G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer view) {
                                webkit_web_view_execute_editing_command(
                                    WEBKIT_WEB_VIEW(view), g_action_get_name(G_ACTION(action)));
                            }),
                            view, G_CONNECT_DEFAULT);
    // The answer comes before a user can reach the item; the item follows the action.
    webkit_web_view_can_execute_editing_command(
        view, command, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            GRef<GSimpleAction> action = adopt(static_cast<GSimpleAction*>(data));
            const gboolean can = webkit_web_view_can_execute_editing_command_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr);
            g_simple_action_set_enabled(action.get(), can);
        },
        g_object_ref(action.get()));
    return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label, nullptr);
}

// Undo and Redo lead the editing items (before Cut), as browsers offer them.
void offer_undo(WebKitWebView* view, WebKitContextMenu* menu) {
    guint at = 0;
    GList* items = webkit_context_menu_get_items(menu);
    for (GList* entry = items; entry != nullptr; entry = entry->next, ++at) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        if (webkit_context_menu_item_get_stock_action(item) == WEBKIT_CONTEXT_MENU_ACTION_CUT) {
            break;
        }
    }
    if (at == g_list_length(items)) {
        at = 0;
    }
    const gint position = static_cast<gint>(at);
    webkit_context_menu_insert(menu, webkit_context_menu_item_new_separator(), position);
    webkit_context_menu_insert(menu, editing_item(view, WEBKIT_EDITING_COMMAND_REDO, "_Redo"),
                               position);
    webkit_context_menu_insert(menu, editing_item(view, WEBKIT_EDITING_COMMAND_UNDO, "_Undo"),
                               position);
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer data) {
    const auto& window = *static_cast<GtkWebviewWindow*>(data);
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* entry = items; entry != nullptr; entry = entry->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        WebKitBackForwardListItem* target = destination(view, action);
        if (target != nullptr &&
            !may_navigate_top_level(window.committed_uri(),
                                    webkit_back_forward_list_item_get_uri(target), false)) {
            webkit_context_menu_remove(menu, item);
        }
    }
    g_list_free(items);
    if (webkit_hit_test_result_context_is_editable(hit)) {
        offer_undo(view, menu);
    }
    return FALSE;
}

} // namespace

void trim_context_menu(GtkWebviewWindow& window) {
    g_signal_connect(window.web_view(), "context-menu", G_CALLBACK(on_context_menu), &window);
}

} // namespace shell
