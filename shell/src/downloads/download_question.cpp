/*
 * Builds a modal GTK question and turns whatever ends it into a single yes or no. The callback
 * lives on the heap as the data of the "response" handler: a response empties it, runs it and
 * destroys the dialog, while the handler's cleanup runs it with false if it is still there.
 */
#include "downloads/download_question.hpp"

#include <memory>
#include <utility>

namespace shell {

void ask_to_save(GtkWindow* window, const std::string& origin, const std::string& name,
                 std::function<void(bool save)> answer) {
    GtkWidget* dialog = gtk_message_dialog_new(
        window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Save a file from %s?", origin.c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "The page started saving \u201c%s\u201d to your download folder without being asked.",
        name.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Save",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // A stray Enter must not save what nobody asked for.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(dialog), "Save file?");
    using Answer = std::function<void(bool)>;
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
            auto& pending = *static_cast<Answer*>(data);
            if (pending) {
                // Taken out before it is called, so the cleanup that follows the dialog's
                // destruction finds it empty and does not answer again.
                Answer once = std::exchange(pending, nullptr);
                // Only Save gives true; closing the dialog sends GTK_RESPONSE_DELETE_EVENT and so
                // declines.
                once(response == GTK_RESPONSE_ACCEPT);
            }
            gtk_widget_destroy(GTK_WIDGET(self));
        }),
        new Answer(std::move(answer)),
        [](gpointer data, GClosure*) {
            // Destroyed unanswered (its window went away): that declines too.
            std::unique_ptr<Answer> pending(static_cast<Answer*>(data));
            if (*pending) {
                (*pending)(false);
            }
        },
        GConnectFlags{});
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace shell
