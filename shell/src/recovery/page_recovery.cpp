#include "recovery/page_recovery.hpp"

#include <cstdio>
#include <libsoup/soup.h>
#include <utility>

namespace shell {

namespace {

GQuark recovery_quark() {
    return g_quark_from_static_string("shell-page-recovery");
}

bool is_shell_page(std::string_view uri) {
    return uri.starts_with("app://shell/");
}

// The address without its query, so that the form's "retry?" names the retry address too.
std::string_view without_query(std::string_view uri) {
    return uri.substr(0, uri.find_first_of("?#"));
}

std::string termination_words(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "it crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "it went over its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "the program ended it";
    }
    return "for an unknown reason";
}

void answer(WebKitURISchemeRequest* request, int status, const std::string& body,
            const char* content_type, bool with_policy) {
    GBytes_ptr bytes(g_bytes_new(body.data(), body.size()));
    GRef<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    GRef<WebKitURISchemeResponse> response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // As every built-in page: a page of elsewhere that sends a frame here gets nothing shown.
    soup_message_headers_append(headers, "X-Frame-Options", "DENY");
    if (with_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    std::string(error_page_policy).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

PageRecovery::PageRecovery(WebKitWebView* view, std::string window_label, LoadingLook look,
                           std::function<void(const std::string&)> load)
    : view_(retain(view)), label_(std::move(window_label)), look_(std::move(look)),
      load_(std::move(load)) {
    g_object_set_qdata(G_OBJECT(view), recovery_quark(), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_certificate_refused), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

PageRecovery::~PageRecovery() {
    stop_timer(retry_source_);
    stop_timer(answer_source_);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_object_set_qdata(G_OBJECT(view_.get()), recovery_quark(), nullptr);
}

bool PageRecovery::serve(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == nullptr || !is_shell_page(uri)) {
        return false;
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto* self =
        view ? static_cast<PageRecovery*>(g_object_get_qdata(G_OBJECT(view), recovery_quark()))
             : nullptr;
    // Only a window that has something to report gets the page: one that a remote page
    // opens by itself shows nothing of ours.
    if (self != nullptr && self->shown_ && without_query(uri) == error_page_uri) {
        answer(request, 200, render_error_page(self->shown_->content, self->look_), "text/html",
               true);
    } else {
        answer(request, 404, "nothing to show", "text/plain", false);
    }
    return true;
}

void PageRecovery::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    const std::string_view address = uri ? uri : "";
    switch (event) {
    case WEBKIT_LOAD_STARTED:
    case WEBKIT_LOAD_REDIRECTED:
        self->stop_timer(self->answer_source_);
        self->answer_timed_out_ = false;
        // At this point the view still names the page it shows, not the one on its way, so
        // every load is timed; built-in content answers at once.
        self->answer_source_ = g_timeout_add_seconds(
            answer_timeout_seconds,
            +[](gpointer data) -> gboolean {
                auto* self = static_cast<PageRecovery*>(data);
                self->answer_source_ = 0;
                self->answer_timed_out_ = true;
                // The engine reports the stopped load as failed; see on_load_failed.
                webkit_web_view_stop_loading(self->view_.get());
                return G_SOURCE_REMOVE;
            },
            self);
        break;
    case WEBKIT_LOAD_COMMITTED:
        self->stop_timer(self->answer_source_);
        self->committed_uri_ = address;
        if (without_query(address) != error_page_uri) {
            // A page of its own replaced the error page: nothing is left to try again.
            self->shown_.reset();
            self->stop_timer(self->retry_source_);
            self->retry_delay_.reset();
        }
        break;
    case WEBKIT_LOAD_FINISHED:
        self->stop_timer(self->answer_source_);
        break;
    }
}

gboolean PageRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent event,
                                      const char* failing_uri, GError* error, gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    self->stop_timer(self->answer_source_);
    const bool timed_out = std::exchange(self->answer_timed_out_, false);
    const std::string address = failing_uri ? failing_uri : "";
    // A page that was already on screen when its load broke off stays as far as it came.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED || is_shell_page(address)) {
        return FALSE;
    }
    LoadFailure failure;
    if (timed_out) {
        failure = describe_no_answer(answer_timeout_seconds);
    } else if (error == nullptr || is_interrupted_load(error->domain, error->code)) {
        return FALSE;
    } else {
        failure = describe_load_error(error->domain, error->code, error->message);
    }
    self->show(
        {address,
         {"This page could not be loaded", address, failure.cause, "Retry", failure.transient},
         failure.transient});
    return TRUE;
}

gboolean PageRecovery::on_certificate_refused(WebKitWebView*, const char* failing_uri,
                                              GTlsCertificate*, GTlsCertificateFlags problems,
                                              gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    self->stop_timer(self->answer_source_);
    const std::string address = failing_uri ? failing_uri : "";
    const LoadFailure failure = describe_refused_certificate(problems);
    // Nothing here allows the certificate: the engine's policy refuses it, and so do we.
    self->show({address,
                {"The server's certificate was refused", address, failure.cause, "Retry", false},
                false});
    return TRUE;
}

gboolean PageRecovery::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    auto* self = static_cast<PageRecovery*>(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || without_query(uri) != retry_uri) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    // The button only names the wish; what is tried again is what we recorded, and only
    // while our error page is the page on screen.
    if (self->shown_ && self->showing_error_page()) {
        self->reload_budget_.refill();
        self->try_again();
    }
    return TRUE;
}

void PageRecovery::on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    const std::string address = uri ? uri : "";
    std::fprintf(stderr, "warning: the web content process of window `%s` ended: %s\n",
                 self->label_.c_str(), termination_words(reason).c_str());
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    self->stop_timer(self->answer_source_);
    if (!self->reload_budget_.spend(g_get_monotonic_time())) {
        std::fprintf(stderr, "warning: window `%s` is not reloaded again on its own\n",
                     self->label_.c_str());
        self->show({address,
                    {"The page stopped unexpectedly", address,
                     "Its content process ended " + std::to_string(ReloadBudget::reloads + 1) +
                         " times within a minute (last time " + termination_words(reason) +
                         "), so it is not reloaded again on its own.",
                     "Reload", false},
                    false});
        return;
    }
    if (address.empty() || (address == self->committed_uri_ && !is_shell_page(address))) {
        webkit_web_view_reload(view);
    } else {
        // The shell's own page is asked for anew; a page that was on its way is gone on to.
        self->load_(address);
    }
}

void PageRecovery::show(Shown shown) {
    const bool same = shown_ && shown_->address == shown.address &&
                      shown_->content.cause == shown.content.cause &&
                      shown_->content.headline == shown.content.headline;
    const bool transient = shown.transient;
    shown_ = std::move(shown);
    if (!same || !showing_error_page()) {
        load_(std::string(error_page_uri));
    }
    stop_timer(retry_source_);
    if (transient) {
        schedule_retry();
    }
}

void PageRecovery::schedule_retry() {
    retry_source_ = g_timeout_add(
        retry_delay_.next_ms(),
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<PageRecovery*>(data);
            self->retry_source_ = 0;
            if (!self->shown_) {
                return G_SOURCE_REMOVE;
            }
            if (self->showing_error_page()) {
                self->try_again();
            } else {
                self->schedule_retry(); // the error page itself is still on its way
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void PageRecovery::try_again() {
    stop_timer(retry_source_);
    // The address goes to the engine from here, never through the page, so the error page
    // cannot be made to send the window anywhere else.
    load_(shown_->address);
}

void PageRecovery::stop_timer(guint& source) {
    if (source != 0) {
        g_source_remove(source);
        source = 0;
    }
}

bool PageRecovery::showing_error_page() const {
    return without_query(committed_uri_) == error_page_uri;
}

} // namespace shell
