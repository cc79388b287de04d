#include "window_control/window_functions.hpp"

namespace shell {

namespace {

constexpr const char* kept_key = "shell-window-functions";

GdkWMFunction wm_functions_of(const WindowFunctions& functions) {
    return static_cast<GdkWMFunction>(
        GDK_FUNC_MOVE | (functions.resizable ? GDK_FUNC_RESIZE : 0) |
        (functions.minimizable ? GDK_FUNC_MINIMIZE : 0) |
        (functions.maximizable && functions.resizable ? GDK_FUNC_MAXIMIZE : 0) |
        (functions.closable ? GDK_FUNC_CLOSE : 0));
}

void tell_window_manager(GtkWindow* window) {
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window))) {
        gdk_window_set_functions(surface, wm_functions_of(window_functions(window)));
    }
}

} // namespace

void set_window_functions(GtkWindow* window, const WindowFunctions& functions) {
    if (!g_object_get_data(G_OBJECT(window), kept_key)) {
        g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                             tell_window_manager(GTK_WINDOW(widget));
                         }),
                         nullptr);
    }
    g_object_set_data_full(G_OBJECT(window), kept_key, new WindowFunctions(functions),
                           [](gpointer data) { delete static_cast<WindowFunctions*>(data); });
    gtk_window_set_resizable(window, functions.resizable);
    gtk_window_set_deletable(window, functions.closable);
    tell_window_manager(window);
}

WindowFunctions window_functions(GtkWindow* window) {
    const auto* kept =
        static_cast<const WindowFunctions*>(g_object_get_data(G_OBJECT(window), kept_key));
    return kept ? *kept : WindowFunctions{};
}

} // namespace shell
