#pragma once
// Keeps a window's web view showing something sound when its page cannot be shown: the
// shell's error page when a top-level load fails (tried again on its own when the failure
// may pass), a reload when the page's content process ends.

#include "recovery/error_page.hpp"
#include "recovery/failure_text.hpp"
#include "recovery/reload_budget.hpp"
#include "shell/gobject.hpp"
#include "shell/loading_look.hpp"

#include <functional>
#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class PageRecovery {
  public:
    // A top-level load that gets no answer within this time counts as failed.
    static constexpr unsigned answer_timeout_seconds = 30;

    // `load` sends the view to an address as the window's own load, which the window's
    // navigation guard lets through to the shell's pages.
    PageRecovery(WebKitWebView* view, std::string window_label, LoadingLook look,
                 std::function<void(const std::string&)> load);
    ~PageRecovery();
    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

    // Answers a request for the shell's own pages (the error page of the view that asks);
    // false when the request is for something else.
    static bool serve(WebKitURISchemeRequest* request);

  private:
    struct Shown {
        std::string address; // what is tried again
        ErrorPageContent content;
        bool transient = false;
    };

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event,
                                   const char* failing_uri, GError* error, gpointer self);
    static gboolean on_certificate_refused(WebKitWebView* view, const char* failing_uri,
                                           GTlsCertificate* certificate,
                                           GTlsCertificateFlags problems, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer self);

    void show(Shown shown);
    void try_again();
    void schedule_retry();
    void stop_timer(guint& source);
    bool showing_error_page() const;

    GRef<WebKitWebView> view_;
    std::string label_;
    LoadingLook look_;
    std::function<void(const std::string&)> load_;
    std::optional<Shown> shown_;
    std::string committed_uri_;
    RetryDelay retry_delay_;
    ReloadBudget reload_budget_;
    guint retry_source_ = 0;
    guint answer_source_ = 0;
    bool answer_timed_out_ = false;
};

} // namespace shell
