#pragma once
// The question a page's request puts to the user, as a dialog on its window. Deny is the
// default answer, so a key pressed by chance never grants anything; closing it denies.

#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace shell {

struct DialogAnswer {
    bool allowed = false;
    bool remember = false;
};

class PermissionDialog {
  public:
    using Answered = std::function<void(DialogAnswer)>;

    // `title` is short, `question` whole; `origin` is named in the offer to remember;
    // `answered` runs once, unless the dialog is destroyed first.
    PermissionDialog(GtkWindow* parent, const std::string& title, const std::string& question,
                     const std::string& origin, Answered answered);
    ~PermissionDialog();
    PermissionDialog(const PermissionDialog&) = delete;
    PermissionDialog& operator=(const PermissionDialog&) = delete;

  private:
    static void on_response(GtkDialog* dialog, int response, gpointer self);

    GRef<GtkWidget> dialog_; // kept valid even if its parent window destroys it first
    GtkWidget* remember_ = nullptr;
    Answered answered_;
};

} // namespace shell
