#pragma once
// Asks the user before a form's data is sent again, since that may repeat what the form did.
// Cancel is the default answer; closing the dialog cancels.

#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace shell {

class ResendQuestion {
  public:
    // `answered` runs once with the user's choice, unless the question is destroyed first.
    ResendQuestion(GtkWindow* parent, const std::string& address,
                   std::function<void(bool resend)> answered);
    ~ResendQuestion();
    ResendQuestion(const ResendQuestion&) = delete;
    ResendQuestion& operator=(const ResendQuestion&) = delete;

    void present() { gtk_window_present(GTK_WINDOW(dialog_.get())); }

  private:
    static void on_response(GtkDialog* dialog, int response, gpointer self);

    GRef<GtkWidget> dialog_; // kept valid even if its parent window destroys it first
    std::function<void(bool)> answered_;
};

} // namespace shell
