#pragma once
// The question a page's beforeunload handler asks before its document goes, when the window
// closes or the page is left: a dialog of the window's own, with Stay as the default answer.
// The shell asks it rather than the engine so that it knows while the question is open: a
// second close request meanwhile must not count as the user agreeing.
// Engine: WebKitGTK 2.50 (seen with 2.50.6) draws its own before-unload question inside the
// view, and a second webkit_web_view_try_close() while it is open closes the page as if the
// user had agreed; this can go once a close request waits for the question's answer.

#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell {

class LeaveQuestion {
  public:
    using Answered = std::function<void(bool leave)>;
    // Answers the before-unload questions of `view`; the engine keeps every other dialog.
    LeaveQuestion(WebKitWebView* view, GtkWindow* parent, Answered answered);
    ~LeaveQuestion();
    LeaveQuestion(const LeaveQuestion&) = delete;
    LeaveQuestion& operator=(const LeaveQuestion&) = delete;

    bool showing() const { return asking_ != nullptr; }
    void present() const;

  private:
    static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                     gpointer self);
    static void on_response(GtkDialog* dialog, int response, gpointer self);
    void finish(bool leave);

    WebKitWebView* view_;
    GtkWindow* parent_;
    Answered answered_;
    WebKitScriptDialog* asking_ = nullptr; // held until answered
    GRef<GtkWidget> dialog_;
};

} // namespace shell
