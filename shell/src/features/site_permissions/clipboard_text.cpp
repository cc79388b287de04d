#include "site_permissions/clipboard_text.hpp"

#include "shell/gobject.hpp"

#include <memory>
#include <string_view>
#include <utility>

namespace shell {

namespace {

// Set while the clipboard is ours by our own taking over, until the toolkit tells of it.
bool taking_over = false;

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

using Then = std::function<void()>;

void take_over_text(GtkClipboard*, const char* text, gpointer data) {
    const std::unique_ptr<Then> then(static_cast<Then*>(data));
    if (text && held_by_another_program()) {
        taking_over = true;
        gtk_clipboard_set_text(clipboard(), text, -1);
    }
    (*then)();
}

void targets_known(GtkClipboard*, GdkAtom* targets, int count, gpointer data) {
    std::unique_ptr<Then> then(static_cast<Then*>(data));
    if (only_plain_text_missing_its_name(targets, count) && held_by_another_program()) {
        gtk_clipboard_request_text(clipboard(), take_over_text, then.release());
        return;
    }
    (*then)();
}

void on_owner_change(GtkClipboard* changed, GdkEvent*, gpointer) {
    if (std::exchange(taking_over, false) && !held_by_another_program()) {
        // Connected before the engine's own handler, which counts changes: the text is the
        // one it was, so the read it is answering goes on.
        g_signal_stop_emission_by_name(changed, "owner-change");
    }
}

} // namespace

void watch_clipboard_owner() {
    static bool watching = false;
    if (!std::exchange(watching, true)) {
        g_signal_connect(clipboard(), "owner-change", G_CALLBACK(on_owner_change), nullptr);
    }
}

void offer_clipboard_text(std::function<void()> then) {
    auto held = std::make_unique<Then>(std::move(then));
    if (!held_by_another_program()) {
        (*held)();
        return;
    }
    gtk_clipboard_request_targets(clipboard(), targets_known, held.release());
}

} // namespace shell
