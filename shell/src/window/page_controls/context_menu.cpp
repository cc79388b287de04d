#include "page_controls/context_menu.hpp"

#include "assets/builtin_address.hpp"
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
        // Null, here or from a history with no such entry, makes on_context_menu keep the item.
        return nullptr;
    }
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult*, gpointer data) {
    const auto& window = *static_cast<GtkWebviewWindow*>(data);
    // Removing an item changes the menu's own list, so the loop walks a shallow copy; g_list_free
    // later frees its nodes, not the items.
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
    // FALSE lets the engine show the menu as edited.
    return FALSE;
}

} // namespace

void trim_context_menu(GtkWebviewWindow& window) {
    g_signal_connect(window.web_view(), "context-menu", G_CALLBACK(on_context_menu), &window);
}

} // namespace shell
