#include "recovery/page_recovery.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libsoup/soup.h>
#include <memory>
#include <utility>

namespace shell {

namespace {

GQuark recovery_quark() {
    return g_quark_from_static_string("shell-page-recovery");
}

// The address without its query, so that the form's "retry?" names the retry address too.
std::string_view without_query(std::string_view uri) {
    return uri.substr(0, uri.find_first_of("?#"));
}

std::string_view without_fragment(std::string_view uri) {
    return uri.substr(0, uri.find('#'));
}

// Whether sending the request again would send data with it (a form's POST): such a load
// is neither cut off by us nor repeated without asking.
bool carries_body(WebKitURIRequest* request) {
    const char* method = webkit_uri_request_get_http_method(request);
    return method != nullptr && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0;
}

std::string_view uri_of(WebKitURIRequest* request) {
    const char* uri = webkit_uri_request_get_uri(request);
    return uri ? uri : "";
}

std::string origin_of(const std::string& uri) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri.c_str());
    GString_ptr text(origin ? webkit_security_origin_to_string(origin) : nullptr);
    if (origin) {
        webkit_security_origin_unref(origin);
    }
    return text ? text.get() : "";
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
                           std::chrono::seconds no_answer_timeout,
                           std::function<void(WebKitURIRequest*)> load)
    : view_(retain(view)), label_(std::move(window_label)), look_(std::move(look)),
      no_answer_timeout_(no_answer_timeout), load_(std::move(load)) {
    g_object_set_qdata(G_OBJECT(view), recovery_quark(), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_certificate_refused), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), this);
    // Connected before the prompts are watched: a sign-in answered here shows nothing.
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), this);
    prompts_ = std::make_unique<EnginePrompts>(view);
    prompts_->listen([this](bool asking) { on_prompts(asking); });
}

PageRecovery::~PageRecovery() {
    prompts_.reset();
    sign_in_.reset();
    if (reading_refusal_) {
        g_cancellable_cancel(reading_refusal_.get());
    }
    resend_question_.reset();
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
    const bool asked = self != nullptr && self->shown_ && self->showing_error_page();
    if (asked && without_query(uri) == retry_uri) {
        // The button's load ends here without a page, so the error page stays on screen
        // until the new attempt replaces it.
        GError_ptr cancelled(
            g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "retry"));
        webkit_uri_scheme_request_finish_error(request, cancelled.get());
        self->act_on_button();
        return true;
    }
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
        self->declined_origin_.clear();
        self->disarm_bound();
        self->answer_timed_out_ = false;
        self->provisional_ = true;
        if (event == WEBKIT_LOAD_STARTED) {
            // This load is the navigation last let through.
            self->loading_form_ = std::move(self->decided_form_);
        }
        if (self->loading_form_) {
            break; // an upload may rightly take long, and the server has it
        }
        // At this point the view still names the page it shows, not the one on its way, so
        // every load is timed; built-in content answers at once.
        self->arm_bound();
        break;
    case WEBKIT_LOAD_COMMITTED:
        self->declined_origin_.clear();
        self->disarm_bound();
        self->provisional_ = false;
        // A sign-in the user answered wrongly is asked again; one cancelled lets the page the
        // server sent with its refusal through.
        self->refusal_shown_ = self->sign_in_ ? std::string(address) : std::string();
        self->sign_in_.reset();
        self->committed_form_ = std::move(self->loading_form_);
        self->committed_address_ = address;
        self->routed_from_form_.clear();
        if (without_query(address) != error_page_uri) {
            // A page of its own replaced the error page: nothing is left to try again.
            self->shown_.reset();
            self->resend_question_.reset();
            self->stop_timer(self->retry_source_);
            self->retry_delay_.reset();
        }
        break;
    case WEBKIT_LOAD_FINISHED:
        self->disarm_bound();
        self->provisional_ = false;
        if (!self->refusal_shown_.empty()) {
            self->check_refusal_body();
        }
        break;
    }
}

gboolean PageRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent event,
                                      const char* failing_uri, GError* error, gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    self->disarm_bound();
    self->provisional_ = false;
    const bool timed_out = std::exchange(self->answer_timed_out_, false);
    self->sign_in_.reset();
    GRef<WebKitURIRequest> form = std::move(self->loading_form_);
    const std::string address = failing_uri ? failing_uri : "";
    // A page that was already on screen when its load broke off stays as far as it came.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED || is_shell_page(address)) {
        return FALSE;
    }
    LoadFailure failure;
    const std::string declined = std::exchange(self->declined_origin_, {});
    if (timed_out) {
        failure = describe_no_answer(self->no_answer_timeout_);
    } else if (error != nullptr && !declined.empty() && declined == origin_of(address) &&
               (error->domain == G_TLS_ERROR ||
                g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))) {
        // The handshake broke off for want of it, whichever way the TLS layer puts that.
        failure = describe_declined_certificate();
    } else if (error == nullptr || is_interrupted_load(error->domain, error->code)) {
        return FALSE;
    } else {
        failure = describe_load_error(error->domain, error->code, error->message);
        // An address of a scheme the engine cannot show: trying again would change nothing.
        // (Once a page is shown, such navigations leave it as it was, with a note.)
        if (const auto why = why_not_shown(address, error->domain, error->code)) {
            failure = {*why, false};
        }
    }
    // A form redirected elsewhere has sent its data: what failed then is a plain address.
    if (form && uri_of(form.get()) == address) {
        failure = as_form_failure(std::move(failure));
        self->show({std::move(form),
                    {"This page could not be loaded", address, failure.cause, "Send Again", false},
                    false,
                    true});
    } else {
        self->show_failure(address, failure);
    }
    return TRUE;
}

gboolean PageRecovery::on_certificate_refused(WebKitWebView*, const char* failing_uri,
                                              GTlsCertificate*, GTlsCertificateFlags problems,
                                              gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    self->disarm_bound();
    self->provisional_ = false;
    self->sign_in_.reset();
    const std::string address = failing_uri ? failing_uri : "";
    const LoadFailure failure = describe_refused_certificate(problems);
    // Nothing here allows the certificate: the engine's policy refuses it, and so do we.
    self->show({adopt(webkit_uri_request_new(address.c_str())),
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
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    // Another navigation takes the sign-in under way with it; that is no cancel of the user's.
    self->sign_in_.reset();
    if (without_query(uri_of(request)) != retry_uri) {
        self->decided_form_ = carries_body(request) ? retain(request) : nullptr;
        return FALSE;
    }
    // The button only names the wish; what is tried again is what we recorded, and only
    // while our error page is the page on screen. The wish is let through to serve(), which
    // acts on it: a load started while this navigation is refused, from here or soon after,
    // is cancelled with it.
    // Engine: WebKitGTK 2.50 (seen with 2.50.6) cancels with an ignored navigation a load
    // the application starts meanwhile; this can go, and the retry start here, once an
    // ignored navigation leaves such a load alone.
    if (self->shown_ && self->showing_error_page()) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void PageRecovery::act_on_button() {
    if (shown_->resend) {
        ask_to_resend();
    } else {
        reload_budget_.refill();
        schedule_retry(0);
    }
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
    self->disarm_bound();
    self->provisional_ = false;
    self->sign_in_.reset();
    // A page that is a form's answer, or a form under way, comes back only by sending the
    // form again, which the user is asked about first.
    GRef<WebKitURIRequest> form = std::move(self->loading_form_);
    if (!form || uri_of(form.get()) != address) {
        form = address == self->committed_address_ ? retain(self->committed_form_.get()) : nullptr;
    }
    if (form) {
        const LoadFailure failure = as_form_failure(
            {"Its content process ended (" + termination_words(reason) + ").", false});
        self->show({std::move(form),
                    {"The page stopped unexpectedly", address, failure.cause, "Send Again", false},
                    false,
                    true});
        return;
    }
    if (!self->reload_budget_.spend(g_get_monotonic_time())) {
        std::fprintf(stderr, "warning: window `%s` is not reloaded again on its own\n",
                     self->label_.c_str());
        self->show({adopt(webkit_uri_request_new(address.c_str())),
                    {"The page stopped unexpectedly", address,
                     "Its content process ended " + std::to_string(ReloadBudget::reloads + 1) +
                         " times within a minute (last time " + termination_words(reason) +
                         "), so it is not reloaded again on its own.",
                     "Reload", false},
                    false});
        return;
    }
    if (address.empty() || (address == self->committed_address_ && !is_shell_page(address))) {
        webkit_web_view_reload(view);
    } else {
        // The shell's own page is asked for anew; a page that was on its way is gone on to.
        self->load_address(address);
    }
}

gboolean PageRecovery::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                       gpointer data) {
    auto* self = static_cast<PageRecovery*>(data);
    if (!self->provisional_) {
        return FALSE; // a page's own requests: the engine asks and answers as it does
    }
    self->sign_in_.reset();
    self->sign_in_ = retain(request);
    return FALSE; // the engine's own prompt, with its "Remember password"
}

void PageRecovery::certificate_declined(std::string origin) {
    if (provisional_) {
        declined_origin_ = std::move(origin);
    }
}

void PageRecovery::check_refusal_body() {
    const std::string address = std::exchange(refusal_shown_, {});
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (status != SOUP_STATUS_UNAUTHORIZED && status != SOUP_STATUS_PROXY_AUTHENTICATION_REQUIRED) {
        return; // the server let the page through after all
    }
    if (reading_refusal_) {
        g_cancellable_cancel(reading_refusal_.get());
    }
    reading_refusal_ = adopt(g_cancellable_new());
    struct Reading {
        PageRecovery* self;
        std::string address;
    };
    webkit_web_resource_get_data(
        resource, reading_refusal_.get(),
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
            gsize length = 0;
            GError_ptr error;
            GString_ptr body(reinterpret_cast<char*>(webkit_web_resource_get_data_finish(
                WEBKIT_WEB_RESOURCE(source), result, &length, out(error))));
            if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                return; // the recovery may be gone
            }
            PageRecovery* self = reading->self;
            self->reading_refusal_.reset();
            const char* now = webkit_web_view_get_uri(self->view_.get());
            // A refusal with nothing to show would leave a blank window: it is said in words
            // instead. The engine hands an empty body over as one NUL.
            const std::string_view text(body.get() ? body.get() : "", body.get() ? length : 0);
            const bool blank = std::all_of(text.begin(), text.end(),
                                           [](char c) { return c == '\0' || g_ascii_isspace(c); });
            if (blank && now != nullptr && reading->address == now) {
                self->show_cancelled_sign_in(reading->address);
            }
        },
        std::make_unique<Reading>(Reading{this, address}).release()); // the callback owns it
}

void PageRecovery::show_cancelled_sign_in(const std::string& address) {
    if (committed_form_) {
        // Asking again would send the form again: the user decides.
        show({retain(committed_form_.get()),
              {"Sign-in was cancelled", address,
               as_form_failure(describe_cancelled_sign_in()).cause, "Send Again", false},
              false,
              true});
        return;
    }
    show({adopt(webkit_uri_request_new(address.c_str())),
          {"Sign-in was cancelled", address, describe_cancelled_sign_in().cause, "Retry", false},
          false});
}

void PageRecovery::arm_bound() {
    stop_timer(answer_source_);
    // A prompt on screen is the user's to answer, however long it takes; the bound starts
    // afresh once it is answered.
    bound_held_ = prompts_->asking();
    if (bound_held_) {
        return;
    }
    answer_source_ = g_timeout_add_seconds(
        static_cast<guint>(no_answer_timeout_.count()),
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<PageRecovery*>(data);
            self->answer_source_ = 0;
            self->answer_timed_out_ = true;
            // The engine reports the stopped load as cancelled, as it does one a new load
            // replaced, so on_load_failed tells the two apart by answer_timed_out_.
            // Engine: WebKitGTK 2.50's API (seen with 2.50.6) has no time limit for a load;
            // one that failed with an error of its own would let this timer go.
            webkit_web_view_stop_loading(self->view_.get());
            return G_SOURCE_REMOVE;
        },
        this);
}

void PageRecovery::disarm_bound() {
    stop_timer(answer_source_);
    bound_held_ = false;
}

void PageRecovery::on_prompts(bool asking) {
    if (asking && answer_source_ != 0) {
        stop_timer(answer_source_);
        bound_held_ = true;
    } else if (!asking && bound_held_) {
        arm_bound();
    }
}

void PageRecovery::show_failure(const std::string& address, const LoadFailure& failure) {
    show({adopt(webkit_uri_request_new(address.c_str())),
          {"This page could not be loaded", address, failure.cause, "Retry", failure.transient},
          failure.transient});
}

void PageRecovery::show(Shown shown) {
    const bool same = shown_ && uri_of(shown_->request.get()) == uri_of(shown.request.get()) &&
                      shown_->content.cause == shown.content.cause &&
                      shown_->content.headline == shown.content.headline &&
                      shown_->content.action == shown.content.action;
    const bool transient = shown.transient;
    shown_ = std::move(shown);
    if (!same || !showing_error_page()) {
        load_address(std::string(error_page_uri));
    }
    stop_timer(retry_source_);
    if (transient) {
        schedule_retry(retry_delay_.next_ms());
    }
}

void PageRecovery::load_address(const std::string& address) {
    GRef<WebKitURIRequest> request = adopt(webkit_uri_request_new(address.c_str()));
    load_(request.get());
}

void PageRecovery::ask_to_resend() {
    ask_to_resend(shown_->request.get(), [this] {
        if (shown_ && shown_->resend) {
            schedule_retry(0);
        }
    });
}

void PageRecovery::ask_to_resend(WebKitURIRequest* form, std::function<void()> resend) {
    if (resend_question_) {
        resend_question_->present();
        return;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
    resend_question_ = std::make_unique<ResendQuestion>(
        GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, std::string(uri_of(form)),
        [this, resend = std::move(resend)](bool agreed) {
            resend_question_.reset();
            if (agreed) {
                resend();
            }
        });
}

void PageRecovery::document_routed(const std::string& address) {
    // The entry a form's answer routes to holds no form: reloading it asks for the address
    // alone, as browsers do (the engine would post the form to it). A fragment stays on the
    // answer.
    if (committed_form_ && without_fragment(address) != without_fragment(committed_address_)) {
        committed_form_.reset();
        routed_from_form_ = address;
    } else if (!routed_from_form_.empty()) {
        routed_from_form_ = address;
    }
}

bool PageRecovery::take_reload() {
    if (shown_ && showing_error_page()) {
        act_on_button();
        return true;
    }
    if (!routed_from_form_.empty()) {
        load_address(routed_from_form_);
        return true;
    }
    if (committed_form_) {
        // Reloading a form's answer sends the form again: the user is asked first, as on its
        // error page. Another page's commit takes the question away.
        ask_to_resend(committed_form_.get(), [this] {
            if (committed_form_) {
                load_(committed_form_.get());
            }
        });
        return true;
    }
    return false;
}

void PageRecovery::schedule_retry(unsigned delay_ms) {
    stop_timer(retry_source_);
    retry_source_ = g_timeout_add(
        delay_ms,
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<PageRecovery*>(data);
            self->retry_source_ = 0;
            if (!self->shown_) {
                return G_SOURCE_REMOVE;
            }
            if (self->showing_error_page()) {
                self->try_again();
            } else {
                // The error page itself is still on its way.
                self->schedule_retry(self->retry_delay_.next_ms());
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void PageRecovery::try_again() {
    stop_timer(retry_source_);
    // The request goes to the engine from here, never through the page, so the error page
    // cannot be made to send the window anywhere else.
    load_(shown_->request.get());
}

void PageRecovery::stop_timer(guint& source) {
    if (source != 0) {
        g_source_remove(source);
        source = 0;
    }
}

bool PageRecovery::showing_error_page() const {
    return without_query(committed_address_) == error_page_uri;
}

} // namespace shell
