#include "leave_question.hpp"

#include "dialogs/question_dialog.hpp"

#include <utility>

namespace shell {

LeaveQuestion::LeaveQuestion(WebKitWebView* view, GtkWindow* parent, Answered answered)
    : view_(view), parent_(parent), answered_(std::move(answered)) {
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
}

LeaveQuestion::~LeaveQuestion() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (asking_) {
        // The window goes without an answer: the page stays as it is until it goes with it.
        answered_ = nullptr;
        finish(false);
    }
}

void LeaveQuestion::present() const {
    if (dialog_) {
        gtk_window_present(GTK_WINDOW(dialog_.get()));
    }
}

gboolean LeaveQuestion::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                         gpointer data) {
    if (webkit_script_dialog_get_dialog_type(dialog) !=
        WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        return FALSE;
    }
    auto* self = static_cast<LeaveQuestion*>(data);
    if (self->asking_) {
        return TRUE; // one question at a time; unanswered, this one keeps the page
    }
    self->asking_ = webkit_script_dialog_ref(dialog);
    // Pages cannot word this question: browsers dropped their own texts for it long ago.
    self->dialog_ =
        retain(gtk_message_dialog_new(self->parent_, GtkDialogFlags{}, GTK_MESSAGE_QUESTION,
                                      GTK_BUTTONS_NONE, "Leave this page?"));
    make_question_of(self->parent_, self->dialog_.get());
    GtkDialog* question = GTK_DIALOG(self->dialog_.get());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question),
                                             "Changes you made may not be saved.");
    gtk_window_set_title(GTK_WINDOW(question), "Leave this page?");
    gtk_window_set_resizable(GTK_WINDOW(question), FALSE);
    gtk_dialog_add_buttons(question, "_Stay", GTK_RESPONSE_REJECT, "_Leave", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(question, GTK_RESPONSE_REJECT);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(question, GTK_RESPONSE_REJECT));
    g_signal_connect(question, "response", G_CALLBACK(on_response), self);
    gtk_widget_show_all(self->dialog_.get());
    gtk_window_present(GTK_WINDOW(question));
    return TRUE;
}

void LeaveQuestion::on_response(GtkDialog*, int response, gpointer data) {
    // Any way out but the Leave button (Stay, Escape, closing the dialog) keeps the page.
    static_cast<LeaveQuestion*>(data)->finish(response == GTK_RESPONSE_ACCEPT);
}

void LeaveQuestion::finish(bool leave) {
    WebKitScriptDialog* asked = std::exchange(asking_, nullptr);
    if (GRef<GtkWidget> dialog = std::move(dialog_)) {
        g_signal_handlers_disconnect_by_data(dialog.get(), this);
        gtk_widget_destroy(dialog.get());
    }
    webkit_script_dialog_confirm_set_confirmed(asked, leave);
    webkit_script_dialog_close(asked);
    webkit_script_dialog_unref(asked);
    if (answered_) {
        answered_(leave);
    }
}

} // namespace shell
