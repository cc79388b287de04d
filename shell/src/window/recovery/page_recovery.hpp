#pragma once
// Keeps a window's web view showing something sound when its page cannot be shown: the
// shell's error page when a top-level load fails (tried again on its own when the failure
// may pass, sent again only when the user agrees when it carried a form's data), a reload
// when the page's content process ends.

#include "recovery/engine_prompts.hpp"
#include "recovery/error_page.hpp"
#include "recovery/failure_text.hpp"
#include "recovery/reload_budget.hpp"
#include "recovery/resend_question.hpp"
#include "shell/gobject.hpp"
#include "shell/loading_look.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class PageRecovery {
  public:
    // `load` sends the view to a request as the window's own load, which the window's
    // navigation guard lets through to the shell's pages. A top-level load without a body
    // that gets no answer within `no_answer_timeout` counts as failed.
    PageRecovery(WebKitWebView* view, std::string window_label, LoadingLook look,
                 std::chrono::seconds no_answer_timeout,
                 std::function<void(WebKitURIRequest*)> load);
    ~PageRecovery();
    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

    // Answers a request for the shell's own pages (the error page of the view that asks);
    // false when the request is for something else.
    static bool serve(WebKitURISchemeRequest* request);

    // What the reload keys do here, when it is not a plain reload: on the error page what its
    // button does, on a form's answer the question before the form is sent again. False when
    // a plain reload will do.
    bool take_reload();

    // The document shown changed its own address to `address` (History API, fragment).
    void document_routed(const std::string& address);

    // What the engine asks the user in this view.
    EnginePrompts& prompts() { return *prompts_; }

    // `origin` asked for the user's certificate in the handshake, and got none (the user
    // had none, chose none, or would not give its PIN): when the top-level load there fails
    // for it, the error page says so in plain words.
    void certificate_declined(std::string origin);

  private:
    struct Shown {
        GRef<WebKitURIRequest> request; // what is tried again, a form's body included
        ErrorPageContent content;
        bool transient = false;
        bool resend = false; // a form's data: sent again only when the user agrees
    };

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event,
                                   const char* failing_uri, GError* error, gpointer self);
    static gboolean on_certificate_refused(WebKitWebView* view, const char* failing_uri,
                                           GTlsCertificate* certificate,
                                           GTlsCertificateFlags problems, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                    gpointer self);
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer self);

    void show(Shown shown);
    void show_failure(const std::string& address, const LoadFailure& failure);
    void load_address(const std::string& address);
    void act_on_button();
    void try_again();
    void schedule_retry(unsigned delay_ms);
    void ask_to_resend();
    void ask_to_resend(WebKitURIRequest* form, std::function<void()> resend);
    void stop_timer(guint& source);
    void arm_bound();
    void disarm_bound();
    void on_prompts(bool asking);
    void show_cancelled_sign_in(const std::string& address);
    void check_refusal_body();
    bool showing_error_page() const;

    GRef<WebKitWebView> view_;
    std::string label_;
    LoadingLook look_;
    std::chrono::seconds no_answer_timeout_;
    std::function<void(WebKitURIRequest*)> load_;
    std::optional<Shown> shown_;
    // The request of the navigation last let through when it sends a body, and of the load
    // under way when that one does.
    GRef<WebKitURIRequest> decided_form_;
    GRef<WebKitURIRequest> loading_form_;
    GRef<WebKitURIRequest> committed_form_; // the page on screen is this form's answer
    std::unique_ptr<ResendQuestion> resend_question_;
    std::string committed_address_;
    std::string routed_from_form_; // where a form's answer shown has routed itself, if it has
    RetryDelay retry_delay_;
    ReloadBudget reload_budget_;
    guint retry_source_ = 0;
    guint answer_source_ = 0;
    bool answer_timed_out_ = false;
    bool bound_held_ = false;  // the bound waits while the engine asks the user something
    bool provisional_ = false; // a top-level load is on its way and has not committed
    GRef<WebKitAuthenticationRequest> sign_in_; // asked for during that load
    std::string refusal_shown_; // what the server sent with a refusal the user accepted
    // Got no certificate from the user for the load under way.
    std::string declined_origin_;
    GRef<GCancellable> reading_refusal_;
    std::unique_ptr<EnginePrompts> prompts_; // last: its listener is this
};

} // namespace shell
