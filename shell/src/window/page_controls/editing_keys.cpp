#include "page_controls/editing_keys.hpp"

namespace shell {

namespace {

const char* editing_command_of(const GdkEventKey* event) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (key == GDK_KEY_z && modifiers == GDK_CONTROL_MASK) {
        return WEBKIT_EDITING_COMMAND_UNDO;
    }
    if ((key == GDK_KEY_z && modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
        (key == GDK_KEY_y && modifiers == GDK_CONTROL_MASK)) {
        return WEBKIT_EDITING_COMMAND_REDO;
    }
    return nullptr;
}

} // namespace

void undo_on_keys(WebKitWebView* view) {
    // After the engine's own handler, which stops every key it gives the page; a key the
    // page left alone comes back through here.
    g_signal_connect_after(
        view, "key-press-event",
        G_CALLBACK(+[](GtkWidget* widget, GdkEventKey* event, gpointer) -> gboolean {
            const char* command = editing_command_of(event);
            if (command == nullptr) {
                return FALSE;
            }
            webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), command);
            return TRUE;
        }),
        nullptr);
}

} // namespace shell
