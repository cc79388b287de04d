#include "text_scaling.hpp"

namespace shell {

namespace {

// Engine: WebKitGTK 2.50 (seen with 2.50.6) scales a view's zoom level by the screen's
// resolution for text, but only from the first change of that level on: a new view shows its
// pages at their usual size whatever the desktop's text scaling. Setting the level again, as
// it stands, makes the engine apply the resolution of now. This can go once a new view starts
// scaled and follows the resolution by itself.
void rescale(WebKitWebView* view) {
    const double level = webkit_web_view_get_zoom_level(view);
    webkit_web_view_set_zoom_level(view, level * 2);
    webkit_web_view_set_zoom_level(view, level);
}

} // namespace

void follow_text_scaling(WebKitWebView* view) {
    rescale(view);
    g_signal_connect_object(
        gtk_widget_get_screen(GTK_WIDGET(view)), "notify::resolution",
        G_CALLBACK(+[](GdkScreen*, GParamSpec*, gpointer data) { rescale(WEBKIT_WEB_VIEW(data)); }),
        view, GConnectFlags{});
}

} // namespace shell
