/* The baseline: a bare GTK window with one WebKit web view loading STARTUP_URL, nothing else.
 * The program's start-up is measured against this in the same run. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 700);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    const char* url = g_getenv("STARTUP_URL");
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url ? url : "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
