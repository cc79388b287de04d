#pragma once
// The sign-in the engine asks for (a site's, a frame's or the proxy's user name and
// password), asked in a dialog of the window that names who asks, one request at a time.
// Client certificates and other kinds of request are left to others.

#include "shell/gobject.hpp"

#include <deque>
#include <functional>
#include <webkit2/webkit2.h>

namespace shell {

class SignInPrompts {
  public:
    // `changed` is told when the prompts start or stop waiting for the user.
    SignInPrompts(WebKitWebView* view, std::function<void()> changed);
    ~SignInPrompts();
    SignInPrompts(const SignInPrompts&) = delete;
    SignInPrompts& operator=(const SignInPrompts&) = delete;

    // Takes the request when it is a sign-in with a user name and password, and answers it
    // once the user does; false for any other kind.
    bool take(WebKitAuthenticationRequest* request);
    bool asking() const { return !waiting_.empty(); }

    // More waiting at once are answered without credentials (the server's refusal shows).
    static constexpr std::size_t most_waiting = 8;

  private:
    void show_first();
    void answer_first(GtkWidget* dialog, int response);
    void forget(WebKitAuthenticationRequest* request);
    void cancel_all();

    GRef<WebKitWebView> view_;
    std::function<void()> changed_;
    std::deque<GRef<WebKitAuthenticationRequest>> waiting_; // the first is shown
    GtkWidget* dialog_ = nullptr;                           // the first one's, once shown
};

} // namespace shell
