#include "dialogs/question_dialog.hpp"

namespace shell {

void make_question_of(GtkWindow* parent, GtkWidget* dialog) {
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    // The type alone leaves minimise and maximise to the window manager, and some offer both
    // on dialogs; the functions a window allows, which can be set once it is realized, they
    // follow.
    g_signal_connect(dialog, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                         const bool resizable = gtk_window_get_resizable(GTK_WINDOW(widget));
                         gdk_window_set_functions(
                             gtk_widget_get_window(widget),
                             static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE |
                                                        (resizable ? GDK_FUNC_RESIZE : 0)));
                     }),
                     nullptr);
}

} // namespace shell
