#include "clipboard_text.hpp"

#include "shell/gobject.hpp"

#include <string_view>
#include <utility>

namespace shell {

namespace {

// Counts the clipboard's changes, so that text read before one is not put back after it.
guint64 changes = 0;

GtkClipboard* clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// Not ours (the toolkit knows another program's window only as a foreign one, once it has
// told of a change of owner), or nobody's, which offers nothing anyway.
bool held_by_another_program() {
    GdkWindow* owner = gdk_selection_owner_get(GDK_SELECTION_CLIPBOARD);
    return !owner || gdk_window_get_window_type(owner) == GDK_WINDOW_FOREIGN;
}

bool only_plain_text_missing_its_name(GdkAtom* targets, int count) {
    if (!targets || !gtk_targets_include_text(targets, count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const GString_ptr name(gdk_atom_name(targets[i]));
        const std::string_view target(name.get());
        if (target == "text/plain") {
            return false; // the engine reads it as it is
        }
        const bool about_the_selection = target == "TARGETS" || target == "TIMESTAMP" ||
                                         target == "MULTIPLE" || target == "SAVE_TARGETS";
        if (!about_the_selection && !gtk_targets_include_text(&targets[i], 1)) {
            return false; // rich contents would be lost
        }
    }
    return true;
}

void take_over_text(GtkClipboard*, const char* text, gpointer data) {
    const auto asked_at = static_cast<guint64>(GPOINTER_TO_SIZE(data));
    if (text && asked_at == changes && held_by_another_program()) {
        gtk_clipboard_set_text(clipboard(), text, -1);
    }
}

void targets_known(GtkClipboard*, GdkAtom* targets, int count, gpointer) {
    if (only_plain_text_missing_its_name(targets, count) && held_by_another_program()) {
        gtk_clipboard_request_text(clipboard(), take_over_text, GSIZE_TO_POINTER(changes));
    }
}

void look_at_clipboard() {
    if (held_by_another_program()) {
        gtk_clipboard_request_targets(clipboard(), targets_known, nullptr);
    }
}

bool a_window_of_ours_is_active() {
    GList* windows = gtk_window_list_toplevels();
    bool active = false;
    for (GList* each = windows; each && !active; each = each->next) {
        active = gtk_window_is_active(GTK_WINDOW(each->data));
    }
    g_list_free(windows);
    return active;
}

void watch_clipboard_once() {
    static bool watching = false;
    if (std::exchange(watching, true)) {
        return;
    }
    g_signal_connect(clipboard(), "owner-change",
                     G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer) {
                         ++changes;
                         if (a_window_of_ours_is_active()) {
                             look_at_clipboard();
                         }
                     }),
                     nullptr);
}

} // namespace

void offer_clipboard_text_to_pages(GtkWindow* window) {
    watch_clipboard_once();
    g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                         look_at_clipboard();
                         return FALSE;
                     }),
                     nullptr);
}

} // namespace shell
