#include "site_permissions/permission_dialog.hpp"

#include "dialogs/question_dialog.hpp"

#include <utility>

namespace shell {

namespace {

// Wraps rather than widening the dialog past what a title bar or a screen shows.
void wrap(GtkLabel* label) {
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_max_width_chars(label, 50);
    gtk_label_set_xalign(label, 0);
}

} // namespace

PermissionDialog::PermissionDialog(GtkWindow* parent, const std::string& title,
                                   const std::string& question, const std::string& origin,
                                   Answered answered)
    : answered_(std::move(answered)) {
    // The whole question is in the dialog, where it wraps; a title bar would cut it short.
    dialog_ = retain(gtk_dialog_new_with_buttons(title.c_str(), parent, GtkDialogFlags{}, "_Deny",
                                                 GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT,
                                                 nullptr));
    GtkDialog* dialog = GTK_DIALOG(dialog_.get());
    GtkWindow* window = GTK_WINDOW(dialog_.get());
    gtk_window_set_resizable(window, FALSE);
    make_question_of(parent, dialog_.get());

    GtkWidget* area = gtk_dialog_get_content_area(dialog);
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 12);

    GtkWidget* text = gtk_label_new(nullptr);
    GString_ptr escaped(g_markup_escape_text(question.c_str(), -1));
    gtk_label_set_markup(GTK_LABEL(text), ("<b>" + std::string(escaped.get()) + "</b>").c_str());
    wrap(GTK_LABEL(text));
    gtk_box_pack_start(GTK_BOX(area), text, FALSE, FALSE, 0);

    const std::string offer = "_Remember this answer for " + origin;
    remember_ = gtk_check_button_new_with_mnemonic(offer.c_str());
    wrap(GTK_LABEL(gtk_bin_get_child(GTK_BIN(remember_))));
    gtk_box_pack_start(GTK_BOX(area), remember_, FALSE, FALSE, 0);

    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_REJECT);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_REJECT));
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
    gtk_widget_show_all(dialog_.get());
    gtk_window_present(window);
}

PermissionDialog::~PermissionDialog() {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_widget_destroy(dialog_.get());
}

void PermissionDialog::on_response(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<PermissionDialog*>(data);
    // Any way out but the Allow button (Deny, Escape, the window's close button) denies, and
    // only a button pressed on purpose is remembered.
    const bool chosen = response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT;
    const DialogAnswer answer{
        response == GTK_RESPONSE_ACCEPT,
        chosen && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(self->remember_)) == TRUE};
    if (auto answered = std::exchange(self->answered_, nullptr)) {
        answered(answer); // may destroy this dialog
    }
}

} // namespace shell
