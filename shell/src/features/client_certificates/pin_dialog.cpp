#include "client_certificates/pin_dialog.hpp"

#include "dialogs/question_dialog.hpp"

#include <string>
#include <utility>

namespace shell {

namespace {

GtkWidget* wrapped_label(const std::string& markup) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    return label;
}

std::string escaped(const std::string& text) {
    GString_ptr out(g_markup_escape_text(text.c_str(), -1));
    return out.get();
}

} // namespace

PinDialog::PinDialog(GtkWindow* parent, const PinWords& words, Answered answered)
    : answered_(std::move(answered)) {
    dialog_ = retain(gtk_dialog_new_with_buttons(words.title.c_str(), parent, GtkDialogFlags{},
                                                 "_Cancel", GTK_RESPONSE_CANCEL, "_Unlock",
                                                 GTK_RESPONSE_ACCEPT, nullptr));
    GtkDialog* dialog = GTK_DIALOG(dialog_.get());
    gtk_window_set_resizable(GTK_WINDOW(dialog_.get()), FALSE);
    make_question_of(parent, dialog_.get());

    GtkWidget* area = gtk_dialog_get_content_area(dialog);
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 12);
    gtk_box_pack_start(GTK_BOX(area), wrapped_label("<b>" + escaped(words.question) + "</b>"),
                       FALSE, FALSE, 0);
    if (!words.warning.empty()) {
        gtk_box_pack_start(GTK_BOX(area), wrapped_label(escaped(words.warning)), FALSE, FALSE, 0);
    }
    entry_ = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry_), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(entry_), GTK_INPUT_PURPOSE_PIN);
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_box_pack_start(GTK_BOX(area), entry_, FALSE, FALSE, 0);

    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_ACCEPT);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
    gtk_widget_show_all(dialog_.get());
    gtk_widget_grab_focus(entry_);
    gtk_window_present(GTK_WINDOW(dialog_.get()));
}

PinDialog::~PinDialog() {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_widget_destroy(dialog_.get());
}

void PinDialog::on_response(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<PinDialog*>(data);
    auto answered = std::exchange(self->answered_, nullptr);
    if (!answered) {
        return;
    }
    if (response != GTK_RESPONSE_ACCEPT) {
        answered(nullptr);
        return;
    }
    // Straight from the entry's own buffer; the entry is cleared right after, so the typed
    // PIN stays in no widget while the dialog is kept.
    GtkEntryBuffer* buffer = gtk_entry_get_buffer(GTK_ENTRY(self->entry_));
    GRef<GtkEntryBuffer> held = retain(buffer);
    answered(gtk_entry_buffer_get_text(buffer)); // may destroy this dialog
    gtk_entry_buffer_delete_text(buffer, 0, -1);
}

} // namespace shell
