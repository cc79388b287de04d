#include "page_controls/find_bar.hpp"

namespace shell {

namespace {

constexpr guint most_counted = 1000;

const auto find_options = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) |
                          static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);

guint modifiers_of(const GdkEventKey* event) {
    return event->state & gtk_accelerator_get_default_mod_mask();
}

bool is_find_key(const GdkEventKey* event) {
    return gdk_keyval_to_lower(event->keyval) == GDK_KEY_f &&
           modifiers_of(event) == GDK_CONTROL_MASK;
}

// F3 goes on, Shift+F3 back; 0 for any other key.
int f3_step(const GdkEventKey* event) {
    if (event->keyval != GDK_KEY_F3) {
        return 0;
    }
    const guint modifiers = modifiers_of(event);
    return modifiers == 0 ? 1 : modifiers == GDK_SHIFT_MASK ? -1 : 0;
}

} // namespace

FindBar::FindBar(WebKitWebView* view)
    : overlay_(retain(gtk_overlay_new())), view_(retain(view)),
      finder_(webkit_web_view_get_find_controller(view)), bar_(retain(gtk_search_bar_new())),
      entry_(retain(gtk_search_entry_new())),
      previous_(retain(gtk_button_new_from_icon_name("go-up-symbolic", GTK_ICON_SIZE_BUTTON))),
      next_(retain(gtk_button_new_from_icon_name("go-down-symbolic", GTK_ICON_SIZE_BUTTON))) {
    gtk_container_add(GTK_CONTAINER(overlay_.get()), GTK_WIDGET(view_.get()));

    gtk_entry_set_placeholder_text(GTK_ENTRY(entry_.get()), "Find in page");
    atk_object_set_name(gtk_widget_get_accessible(entry_.get()), "Find in page");
    gtk_entry_set_width_chars(GTK_ENTRY(entry_.get()), 24);
    count_ = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(count_), 12);
    GtkWidget* previous = previous_.get();
    gtk_widget_set_tooltip_text(previous, "Previous match (Shift+Enter)");
    GtkWidget* next = next_.get();
    gtk_widget_set_tooltip_text(next, "Next match (Enter)");
    for (GtkWidget* button : {previous, next}) {
        gtk_widget_set_focus_on_click(button, FALSE);
        // Read out by screen readers as its tooltip says, not by its icon.
        atk_object_set_name(gtk_widget_get_accessible(button),
                            button == previous ? "Previous match" : "Next match");
    }
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), entry_.get(), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), next, FALSE, FALSE, 0);

    gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_.get()), TRUE);
    gtk_container_add(GTK_CONTAINER(bar_.get()), row);
    // Escape in the entry closes the bar.
    gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_.get()), GTK_ENTRY(entry_.get()));
    // In the top right corner, as browsers place theirs, over the page.
    gtk_widget_set_halign(bar_.get(), GTK_ALIGN_END);
    gtk_widget_set_valign(bar_.get(), GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), bar_.get());
    gtk_widget_show_all(bar_.get());
    gtk_widget_show(overlay_.get()); // the view is shown with the window

    g_signal_connect(entry_.get(), "search-changed", G_CALLBACK(on_text_changed), this);
    g_signal_connect(entry_.get(), "key-press-event", G_CALLBACK(on_entry_key), this);
    g_signal_connect_swapped(previous, "clicked",
                             G_CALLBACK(+[](FindBar* self) { self->step(true); }), this);
    g_signal_connect_swapped(next, "clicked", G_CALLBACK(+[](FindBar* self) { self->step(false); }),
                             this);
    g_signal_connect(bar_.get(), "notify::search-mode-enabled", G_CALLBACK(on_shown_changed), this);
    g_signal_connect(finder_, "found-text", G_CALLBACK(on_found), this);
    g_signal_connect(finder_, "counted-matches", G_CALLBACK(on_found), this);
    g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(on_not_found), this);
    // After the engine's handler: the page hears Ctrl+F first, and one that cancels it
    // (an application with its own find) keeps it.
    g_signal_connect_after(view_.get(), "key-press-event", G_CALLBACK(on_view_key), this);
}

FindBar::~FindBar() {
    g_signal_handlers_disconnect_by_data(finder_, this);
    for (GObject* widget : {G_OBJECT(view_.get()), G_OBJECT(bar_.get()), G_OBJECT(entry_.get()),
                            G_OBJECT(previous_.get()), G_OBJECT(next_.get())}) {
        g_signal_handlers_disconnect_by_data(widget, this);
    }
}

void FindBar::open() {
    gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_.get()), TRUE);
    gtk_widget_grab_focus(entry_.get());
    gtk_editable_select_region(GTK_EDITABLE(entry_.get()), 0, -1);
}

void FindBar::step(bool backwards) {
    if (text_.empty()) {
        return;
    }
    if (backwards) {
        webkit_find_controller_search_previous(finder_);
    } else {
        webkit_find_controller_search_next(finder_);
    }
}

void FindBar::show_count(guint matches) {
    std::string text;
    if (matches > most_counted) {
        text = "More than " + std::to_string(most_counted) + " matches";
    } else {
        text = std::to_string(matches) + (matches == 1 ? " match" : " matches");
    }
    gtk_label_set_text(GTK_LABEL(count_), text.c_str());
    gtk_style_context_remove_class(gtk_widget_get_style_context(entry_.get()),
                                   GTK_STYLE_CLASS_ERROR);
}

gboolean FindBar::on_view_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<FindBar*>(data);
    if (is_find_key(event)) {
        self->open();
        return TRUE;
    }
    const int step = f3_step(event);
    if (step != 0 && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(self->bar_.get()))) {
        self->step(step < 0);
        return TRUE;
    }
    return FALSE;
}

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<FindBar*>(data);
    const guint key = event->keyval;
    const guint modifiers = modifiers_of(event);
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
        if (modifiers == 0 || modifiers == GDK_SHIFT_MASK) {
            self->step(modifiers == GDK_SHIFT_MASK);
            return TRUE;
        }
    }
    if (const int step = f3_step(event); step != 0) {
        self->step(step < 0);
        return TRUE;
    }
    if (is_find_key(event)) {
        self->open();
        return TRUE;
    }
    return FALSE;
}

void FindBar::on_text_changed(GtkSearchEntry* entry, gpointer data) {
    auto* self = static_cast<FindBar*>(data);
    self->text_ = gtk_entry_get_text(GTK_ENTRY(entry));
    if (self->text_.empty()) {
        webkit_find_controller_search_finish(self->finder_);
        gtk_label_set_text(GTK_LABEL(self->count_), "");
        gtk_style_context_remove_class(gtk_widget_get_style_context(self->entry_.get()),
                                       GTK_STYLE_CLASS_ERROR);
        return;
    }
    webkit_find_controller_search(self->finder_, self->text_.c_str(), find_options,
                                  most_counted + 1);
}

void FindBar::on_shown_changed(GObject* bar, GParamSpec*, gpointer data) {
    auto* self = static_cast<FindBar*>(data);
    if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar))) {
        if (!self->text_.empty()) {
            webkit_find_controller_search(self->finder_, self->text_.c_str(), find_options,
                                          most_counted + 1);
        }
        return;
    }
    // Closed (Escape, its button): the page's highlights go and the keys go back to it.
    webkit_find_controller_search_finish(self->finder_);
    gtk_widget_grab_focus(GTK_WIDGET(self->view_.get()));
}

void FindBar::on_found(WebKitFindController*, guint matches, gpointer data) {
    static_cast<FindBar*>(data)->show_count(matches);
}

void FindBar::on_not_found(WebKitFindController*, gpointer data) {
    auto* self = static_cast<FindBar*>(data);
    gtk_label_set_text(GTK_LABEL(self->count_), "No matches");
    gtk_style_context_add_class(gtk_widget_get_style_context(self->entry_.get()),
                                GTK_STYLE_CLASS_ERROR);
}

} // namespace shell
