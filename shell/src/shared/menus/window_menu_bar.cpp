#include "menus/window_menu_bar.hpp"

#include <webkit2/webkit2.h>

namespace shell {

WindowMenuBar::WindowMenuBar(WebviewWindow& window)
    : window_(retain(window.gtk_window())), box_(retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))) {
    GtkWidget* top = GTK_WIDGET(window_.get());
    destroyed_ = g_signal_connect(top, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                      static_cast<WindowMenuBar*>(self)->gone_ = true;
                                  }),
                                  this);
    // What the window shows (the web view, with what the window puts over it) moves into the
    // box; our own reference keeps it alive in between, and its page goes on running.
    const auto view = retain(GTK_WIDGET(window.web_view()));
    const bool had_focus = gtk_window_get_focus(window_.get()) == view.get();
    const auto content = retain(gtk_bin_get_child(GTK_BIN(top)));
    if (content) {
        gtk_container_remove(GTK_CONTAINER(top), content.get());
        gtk_box_pack_end(GTK_BOX(box_.get()), content.get(), TRUE, TRUE, 0);
    }
    gtk_container_add(GTK_CONTAINER(top), box_.get());
    gtk_widget_show(box_.get());
    if (had_focus) {
        gtk_widget_grab_focus(view.get());
    }
}

WindowMenuBar::~WindowMenuBar() {
    if (!gone_) {
        clear();
        g_signal_handler_disconnect(window_.get(), destroyed_);
    }
}

void WindowMenuBar::show(GRef<GtkWidget> bar, GRef<GtkAccelGroup> shortcuts) {
    clear();
    if (gone_) {
        return;
    }
    bar_ = std::move(bar);
    shortcuts_ = std::move(shortcuts);
    gtk_window_add_accel_group(window_.get(), shortcuts_.get());
    gtk_box_pack_start(GTK_BOX(box_.get()), bar_.get(), FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box_.get()), bar_.get(), 0);
    gtk_widget_show(bar_.get());
}

void WindowMenuBar::clear() {
    if (gone_) {
        bar_.reset();
        shortcuts_.reset();
        return;
    }
    // The bar first: its items let go of their shortcuts as they go, which needs the group.
    if (bar_) {
        gtk_widget_destroy(bar_.get());
        bar_.reset();
    }
    if (shortcuts_) {
        gtk_window_remove_accel_group(window_.get(), shortcuts_.get());
        shortcuts_.reset();
    }
}

} // namespace shell
