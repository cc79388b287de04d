/*
 * Gathers the downloads waiting on a window into one dialog and gives them all the same answer.
 * ask_to_save finds the window's open Question through a pointer kept in the window's data, or
 * opens one, then adds its callback and has describe rewrite the texts for the new count. A
 * response or the dialog's destruction leads to settle, which clears that pointer and runs the
 * callbacks. The dialog's destroy handler owns the Question and frees it.
 */
#include "downloads/download_question.hpp"

#include "dialogs/question_dialog.hpp"
#include "shell/gobject.hpp"

#include <utility>
#include <vector>

namespace shell {

namespace {

constexpr const char* open_question_key = "shell-download-question";
// Each waiting download holds a connection; a page's flood beyond this is dropped.
constexpr std::size_t most_waiting = 100;

using Answer = std::function<void(bool)>;

// Lives until its dialog's destroy handler is released, so the raw pointer in the window's data
// must be cleared before then; settle does that.
struct Question {
    GtkWindow* window;
    GtkWidget* dialog;
    std::string origin;
    std::string first_name;
    std::vector<Answer> answers;

    void describe() const {
        const std::size_t files = answers.size();
        if (files == 1) {
            gtk_window_set_title(GTK_WINDOW(dialog), "Save file?");
            const GString_ptr text(g_strdup_printf("Save a file from %s?", origin.c_str()));
            g_object_set(dialog, "text", text.get(), nullptr);
            gtk_message_dialog_format_secondary_text(
                GTK_MESSAGE_DIALOG(dialog),
                "The page started saving \u201c%s\u201d to your download folder without being "
                "asked.",
                first_name.c_str());
            return;
        }
        const GString_ptr title(g_strdup_printf("Save %zu files?", files));
        gtk_window_set_title(GTK_WINDOW(dialog), title.get());
        const GString_ptr text(g_strdup_printf("Save %zu files from %s?", files, origin.c_str()));
        g_object_set(dialog, "text", text.get(), nullptr);
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(dialog),
            "The page started saving \u201c%s\u201d and %zu more files to your download folder "
            "without being asked.",
            first_name.c_str(), files - 1);
        // Needed only on the way up: answers are not removed while the dialog is open, so the
        // label never has to go back to "_Save".
        gtk_button_set_label(
            GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT)),
            "_Save All");
    }

    // Takes effect once: a response settles and then destroys the dialog, whose destroy handler
    // calls this again with false and finds no answers left.
    void settle(bool save) {
        if (answers.empty()) {
            return;
        }
        // Cleared before the callbacks run, so one that calls ask_to_save opens a new question
        // instead of joining this one.
        g_object_set_data(G_OBJECT(window), open_question_key, nullptr);
        for (Answer& answer : std::exchange(answers, {})) {
            answer(save);
        }
    }
};

Question* open_question(GtkWindow* window, const std::string& origin, const std::string& name) {
    GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags{}, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, nullptr);
    make_question_of(window, dialog);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Save",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // A stray Enter must not save what nobody asked for.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    auto* question = new Question{window, dialog, origin, name, {}};
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
                         static_cast<Question*>(data)->settle(response == GTK_RESPONSE_ACCEPT);
                         gtk_widget_destroy(GTK_WIDGET(self));
                     }),
                     question);
    // Destroyed unanswered (its window went away): that declines too.
    g_signal_connect_data(
        dialog, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Question*>(data)->settle(false); }),
        question, [](gpointer data, GClosure*) { delete static_cast<Question*>(data); },
        GConnectFlags{});
    g_object_set_data(G_OBJECT(window), open_question_key, question);
    return question;
}

} // namespace

void ask_to_save(GtkWindow* window, const std::string& origin, const std::string& name,
                 std::function<void(bool save)> answer) {
    auto* question = static_cast<Question*>(g_object_get_data(G_OBJECT(window), open_question_key));
    // With 100 answers waiting, the next is declined on the spot and the dialog stays as it is.
    if (question && question->answers.size() >= most_waiting) {
        answer(false);
        return;
    }
    const bool fresh = !question;
    if (fresh) {
        question = open_question(window, origin, name);
    }
    question->answers.push_back(std::move(answer));
    question->describe();
    if (fresh) {
        // Shown only after describe has filled in the texts, which a new dialog lacks.
        gtk_window_present(GTK_WINDOW(question->dialog));
    }
}

} // namespace shell
