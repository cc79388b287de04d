/*
 * Hooks a view's GTK input signals and passes presses to a plain callback, without consuming the
 * event.
 */
#include "user_presses.hpp"

#include <initializer_list>

namespace shell {

namespace {

struct Watch {
    PressHandler pressed;
    gpointer data;
};

gboolean on_event(GtkWidget* view, GdkEvent* event, gpointer data) {
    const GdkEventType type = gdk_event_get_event_type(event);
    // These signals also carry double-click and touch-move events, which must not count again.
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
        const auto& watch = *static_cast<Watch*>(data);
        watch.pressed(WEBKIT_WEB_VIEW(view), watch.data);
    }
    return FALSE;
}

} // namespace

void watch_user_presses(WebKitWebView* view, PressHandler pressed, gpointer data) {
    for (const char* signal : {"button-press-event", "key-press-event", "touch-event"}) {
        // Each connection owns its own Watch, freed when that handler goes.
        g_signal_connect_data(
            view, signal, G_CALLBACK(on_event), new Watch{pressed, data},
            +[](gpointer watch, GClosure*) { delete static_cast<Watch*>(watch); }, GConnectFlags{});
    }
}

} // namespace shell
