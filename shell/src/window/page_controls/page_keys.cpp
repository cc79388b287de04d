/*
 * Matches a window's key presses against the reload shortcuts and passes the kind of reload to a
 * callback that lives as long as the signal connection.
 */
#include "page_controls/page_keys.hpp"

#include <memory>

namespace shell {

namespace {

struct KeyHandler {
    std::function<void(Reload)> reload;
};

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    // Drops Caps Lock and the like, which would otherwise defeat the exact comparisons below;
    // Ctrl+Alt+R still matches nothing.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    // With Shift held the key arrives as a capital R, so it is lowered first.
    const guint key = gdk_keyval_to_lower(event->keyval);
    const bool control = modifiers == GDK_CONTROL_MASK;
    const bool control_shift = modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    auto& handler = *static_cast<KeyHandler*>(data);
    if ((key == GDK_KEY_F5 && modifiers == 0) || (key == GDK_KEY_r && control)) {
        handler.reload(Reload::Normal);
        return TRUE;
    }
    if ((key == GDK_KEY_F5 && modifiers == GDK_SHIFT_MASK) || (key == GDK_KEY_r && control_shift)) {
        handler.reload(Reload::BypassingCache);
        return TRUE;
    }
    return FALSE;
}

} // namespace

void handle_page_keys(GtkWindow* window, std::function<void(Reload)> reload) {
    auto handler = std::make_unique<KeyHandler>(KeyHandler{std::move(reload)});
    // The connection owns the released handler and deletes it when it is closed.
    g_signal_connect_data(
        window, "key-press-event", G_CALLBACK(on_key_press), handler.release(),
        +[](gpointer data, GClosure*) { delete static_cast<KeyHandler*>(data); },
        G_CONNECT_DEFAULT);
}

} // namespace shell
