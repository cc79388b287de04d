#include "recovery/resend_question.hpp"

#include "dialogs/question_dialog.hpp"

#include <utility>

namespace shell {

ResendQuestion::ResendQuestion(GtkWindow* parent, const std::string& address,
                               std::function<void(bool resend)> answered)
    : answered_(std::move(answered)) {
    dialog_ = retain(gtk_message_dialog_new(parent, GtkDialogFlags{}, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_NONE, "Send the form again?"));
    make_question_of(parent, dialog_.get());
    GtkDialog* dialog = GTK_DIALOG(dialog_.get());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "The page at %s is the answer to a form. Sending its data again repeats whatever the "
        "form does, such as an order or a message.",
        address.c_str());
    gtk_dialog_add_buttons(dialog, "_Cancel", GTK_RESPONSE_CANCEL, "_Send Again",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // A stray Enter must not repeat an order.
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_CANCEL);
    // The title too: with no window manager drawing one it is still found by name.
    gtk_window_set_title(GTK_WINDOW(dialog), "Send the form again?");
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
    gtk_window_present(GTK_WINDOW(dialog));
}

ResendQuestion::~ResendQuestion() {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_widget_destroy(dialog_.get());
}

void ResendQuestion::on_response(GtkDialog* dialog, int response, gpointer data) {
    auto* self = static_cast<ResendQuestion*>(data);
    gtk_widget_hide(GTK_WIDGET(dialog));
    // Any way out but the Send Again button (Cancel, Escape, the close button) cancels.
    if (auto answered = std::exchange(self->answered_, nullptr)) {
        answered(response == GTK_RESPONSE_ACCEPT); // may destroy this question
    }
}

} // namespace shell
