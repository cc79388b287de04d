#pragma once
// Knows when the engine has put something before the user that waits for an answer: a
// sign-in, a script's dialog, a file or colour chooser, a list's menu, a print dialog, a
// permission question. Whatever would hide it or cut it short asks here first.

#include "recovery/sign_in_prompts.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <webkit2/webkit2.h>

namespace shell {

// A server's question for the user's certificate or a token's PIN, which the window answers
// in dialogs of its own rather than the engine in the view.
bool is_certificate_question(WebKitAuthenticationRequest* request);

class EnginePrompts {
  public:
    // Told true when the engine starts asking something while nothing else waits, false when
    // the last thing it asked is answered.
    using Listener = std::function<void(bool asking)>;

    explicit EnginePrompts(WebKitWebView* view);
    ~EnginePrompts();
    EnginePrompts(const EnginePrompts&) = delete;
    EnginePrompts& operator=(const EnginePrompts&) = delete;

    bool asking() const { return in_view_ || !elsewhere_.empty() || signing_in_; }
    unsigned listen(Listener listener);
    void stop_listening(unsigned id);

    // Choosers, menus, print dialogs and permission questions are answered once the engine's
    // request for them is gone, whoever answered it.
    void begin_elsewhere(GObject* request);

  private:
    // The engine draws what it asks itself (a script's dialog, a sign-in we leave to it)
    // inside the view, as the view's one child, and takes it out when it is answered; a
    // sign-in may be cancelled instead.
    void begin_in_view();
    void watch_sign_in(WebKitAuthenticationRequest* request);
    bool cancel_sign_in_on(const GdkEventKey* event);
    void end_in_view();
    static void on_request_gone(gpointer self, GObject* request);
    void changed(bool was_asking);

    GRef<WebKitWebView> view_;
    // Sign-ins with a user name and password are asked in a dialog of ours, which names who
    // asks; the engine draws the rest.
    std::unique_ptr<SignInPrompts> sign_ins_;
    bool signing_in_ = false;
    GRef<WebKitAuthenticationRequest> sign_in_;
    bool in_view_ = false;
    std::set<GObject*> elsewhere_; // weakly held
    std::map<unsigned, Listener> listeners_;
    unsigned next_id_ = 1;
};

} // namespace shell
