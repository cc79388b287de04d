#pragma once
// The dialog of a window that asks for a token's PIN. The PIN goes from the entry to the
// caller and is kept nowhere.

#include "client_certificates/pin_words.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>

namespace shell {

class PinDialog {
  public:
    // Told the PIN typed, or null for Cancel; once, unless the dialog is destroyed first.
    // The text lives only for the call.
    using Answered = std::function<void(const char* pin)>;

    PinDialog(GtkWindow* parent, const PinWords& words, Answered answered);
    ~PinDialog();
    PinDialog(const PinDialog&) = delete;
    PinDialog& operator=(const PinDialog&) = delete;

    // The dialog's window, which lives as long as the question is open.
    GtkWidget* widget() const { return dialog_.get(); }

  private:
    static void on_response(GtkDialog* dialog, int response, gpointer self);

    GRef<GtkWidget> dialog_; // kept valid even if its parent window destroys it first
    GtkWidget* entry_ = nullptr;
    Answered answered_;
};

} // namespace shell
