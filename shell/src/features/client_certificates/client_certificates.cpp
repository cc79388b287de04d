#include "client_certificates/client_certificates.hpp"

#include "client_certificates/certificate_chooser.hpp"
#include "client_certificates/pin_dialog.hpp"
#include "recovery/page_recovery.hpp"
#include "webview_window.hpp"

#include <cstdio>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

namespace {

bool asks_for_certificate(WebKitAuthenticationRequest* request) {
    return webkit_authentication_request_get_scheme(request) ==
           WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED;
}

bool asks_for_pin(WebKitAuthenticationRequest* request) {
    return webkit_authentication_request_get_scheme(request) ==
           WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED;
}

std::string origin_of(WebKitAuthenticationRequest* request) {
    WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
    GString_ptr text(origin ? webkit_security_origin_to_string(origin) : nullptr);
    webkit_security_origin_unref(origin);
    return text ? text.get() : webkit_authentication_request_get_host(request);
}

// One window's requests, asked one at a time: the handshakes of a page's connections ask
// together, and one answer serves all of the same site.
class ViewRequests : public std::enable_shared_from_this<ViewRequests> {
  public:
    ViewRequests(std::shared_ptr<ClientCertificates> remembered, GtkWebviewWindow& window)
        : remembered_(std::move(remembered)), parent_(window.gtk_window()),
          view_(window.web_view()), recovery_(window.recovery()) {}

    ~ViewRequests() {
        dialog_closed();
        for (auto& request : waiting_) {
            // The window goes, and its loads with it. Cancelled, not answered: no answer to a
            // PIN question would have the engine try an empty PIN on the card.
            g_signal_handlers_disconnect_by_data(request.get(), this);
            webkit_authentication_request_cancel(request.get());
        }
    }

    void connect() {
        g_signal_connect(view_, "authenticate", G_CALLBACK(on_authenticate), this);
        g_signal_connect(view_, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             // A new top-level load (Retry, another address) asks afresh
                             // what Cancel refused for the last one.
                             if (event == WEBKIT_LOAD_STARTED) {
                                 static_cast<ViewRequests*>(data)->declined_.clear();
                             }
                         }),
                         this);
    }

  private:
    static gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                    gpointer data) {
        if (!asks_for_certificate(request) && !asks_for_pin(request)) {
            return FALSE; // a sign-in: the engine's prompt and the recovery's
        }
        auto* self = static_cast<ViewRequests*>(data);
        g_signal_connect(request, "cancelled",
                         G_CALLBACK(+[](WebKitAuthenticationRequest* gone, gpointer data) {
                             static_cast<ViewRequests*>(data)->drop(gone);
                         }),
                         self);
        self->waiting_.push_back(retain(request));
        self->next();
        return TRUE;
    }

    // Answers what can be answered without the user, then asks about the first that cannot.
    void next() {
        while (!busy() && !waiting_.empty()) {
            WebKitAuthenticationRequest* request = waiting_.front().get();
            const std::string origin = origin_of(request);
            if (asks_for_certificate(request)) {
                if (const auto* choice = remembered_->chosen_for(origin)) {
                    answer_front(choice->certificate.get());
                    continue;
                }
                if (declined_.contains(origin)) {
                    answer_front(nullptr);
                    continue;
                }
                look_for_certificates();
                return;
            }
            ask_pin(request, origin);
            return;
        }
    }

    bool busy() const { return looking_ || chooser_ || pin_dialog_; }

    void answer_front(GTlsCertificate* certificate) {
        GRef<WebKitAuthenticationRequest> request = std::move(waiting_.front());
        waiting_.pop_front();
        g_signal_handlers_disconnect_by_data(request.get(), this);
        if (certificate == nullptr) {
            // On without one: the server decides, and may show a page of its own.
            recovery_.certificate_declined(origin_of(request.get()));
            webkit_authentication_request_authenticate(request.get(), nullptr);
            return;
        }
        WebKitCredential* credential =
            webkit_credential_new_for_certificate(certificate, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
        webkit_authentication_request_authenticate(request.get(), credential);
        webkit_credential_free(credential);
    }

    void answer_front_pin(const char* pin) {
        GRef<WebKitAuthenticationRequest> request = std::move(waiting_.front());
        waiting_.pop_front();
        g_signal_handlers_disconnect_by_data(request.get(), this);
        if (pin == nullptr) {
            // Going on without a PIN would have the engine try an empty one, which costs
            // one of the card's tries, and ask again.
            webkit_authentication_request_cancel(request.get());
            return;
        }
        WebKitCredential* credential = webkit_credential_new_for_certificate_pin(
            pin, WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(request.get(), credential);
        webkit_credential_free(credential);
    }

    void drop(WebKitAuthenticationRequest* gone) {
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->get() != gone) {
                continue;
            }
            const bool asked = it == waiting_.begin() && (chooser_ || pin_dialog_);
            g_signal_handlers_disconnect_by_data(gone, this);
            waiting_.erase(it);
            if (asked) {
                dialog_closed(); // its load went: nothing waits for the answer
                next();
            }
            return;
        }
    }

    void dialog_closed() {
        chooser_.reset();
        pin_dialog_.reset();
    }

    void look_for_certificates() {
        looking_ = true;
        // Card readers may take their time: the tokens are read off the main thread.
        GTask* task = g_task_new(nullptr, nullptr, on_found,
                                 new std::weak_ptr<ViewRequests>(weak_from_this()));
        g_task_run_in_thread(
            task, +[](GTask* task, gpointer, gpointer, GCancellable*) {
                g_task_return_pointer(task,
                                      new std::vector<UserCertificate>(find_user_certificates()),
                                      [](gpointer found) {
                                          delete static_cast<std::vector<UserCertificate>*>(found);
                                      });
            });
        g_object_unref(task);
    }

    static void on_found(GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<ViewRequests>> weak(
            static_cast<std::weak_ptr<ViewRequests>*>(data));
        std::unique_ptr<std::vector<UserCertificate>> found(
            static_cast<std::vector<UserCertificate>*>(
                g_task_propagate_pointer(G_TASK(result), nullptr)));
        if (auto self = weak->lock()) {
            self->looking_ = false;
            self->offer(found ? std::move(*found) : std::vector<UserCertificate>{});
        }
    }

    void offer(std::vector<UserCertificate> found) {
        if (waiting_.empty() || !asks_for_certificate(waiting_.front().get())) {
            next(); // the load that asked is gone
            return;
        }
        WebKitAuthenticationRequest* request = waiting_.front().get();
        const std::string origin = origin_of(request);
        if (found.empty()) {
            // Nothing to choose from: the same as a Cancel, without a dialog to say no to.
            declined_.insert(origin);
            next();
            return;
        }
        offered_ = std::move(found);
        chooser_ = std::make_unique<CertificateChooser>(
            parent_, webkit_authentication_request_get_host(request), offered_,
            [this, origin](std::optional<std::size_t> choice) { chosen(origin, choice); });
        // While it is open the ring gives way and the no-answer bound waits.
        recovery_.prompts().begin_elsewhere(G_OBJECT(chooser_->widget()));
    }

    void chosen(const std::string& origin, std::optional<std::size_t> choice) {
        std::optional<UserCertificate> picked;
        if (choice && *choice < offered_.size()) {
            picked = offered_[*choice];
        }
        offered_.clear();
        dialog_closed();
        if (!picked) {
            declined_.insert(origin);
            next();
            return;
        }
        GError_ptr error;
        GRef<GTlsCertificate> certificate = adopt(g_tls_certificate_new_from_pkcs11_uris(
            picked->certificate_uri.c_str(), picked->key_uri.c_str(), out(error)));
        if (!certificate) {
            std::fprintf(stderr, "warning: the certificate %s cannot be used: %s\n",
                         picked->subject.c_str(), error ? error->message : "unknown error");
            declined_.insert(origin);
        } else {
            remembered_->choose(origin, {std::move(certificate), picked->token});
        }
        next();
    }

    void ask_pin(WebKitAuthenticationRequest* request, const std::string& origin) {
        const auto* choice = remembered_->chosen_for(origin);
        const PinWords words = pin_words(
            choice ? choice->token : std::string(), webkit_authentication_request_get_host(request),
            webkit_authentication_request_get_certificate_pin_flags(request));
        pin_dialog_ = std::make_unique<PinDialog>(parent_, words, [this, origin](const char* pin) {
            if (pin == nullptr) {
                // Without its PIN the card is no use here: Retry asks for a certificate anew.
                remembered_->forget(origin);
                recovery_.certificate_declined(origin);
            }
            answer_front_pin(pin);
            dialog_closed();
            next();
        });
        recovery_.prompts().begin_elsewhere(G_OBJECT(pin_dialog_->widget()));
    }

    std::shared_ptr<ClientCertificates> remembered_;
    GtkWindow* parent_;
    WebKitWebView* view_;
    PageRecovery& recovery_; // of the window, which outlives this
    std::deque<GRef<WebKitAuthenticationRequest>> waiting_;
    std::set<std::string> declined_; // Cancel, for the top-level load under way
    std::vector<UserCertificate> offered_;
    bool looking_ = false;
    std::unique_ptr<CertificateChooser> chooser_;
    std::unique_ptr<PinDialog> pin_dialog_;
};

} // namespace

void ClientCertificates::watch(GtkWebviewWindow& window) {
    auto requests = std::make_shared<ViewRequests>(shared_from_this(), window);
    requests->connect();
    g_object_set_data_full(G_OBJECT(window.web_view()), "shell-client-certificates",
                           new std::shared_ptr<ViewRequests>(std::move(requests)),
                           [](gpointer data) {
                               auto* held = static_cast<std::shared_ptr<ViewRequests>*>(data);
                               delete held;
                           });
}

const ClientCertificates::Choice* ClientCertificates::chosen_for(const std::string& origin) const {
    auto found = chosen_.find(origin);
    return found == chosen_.end() ? nullptr : &found->second;
}

void ClientCertificates::choose(const std::string& origin, Choice choice) {
    chosen_.insert_or_assign(origin, std::move(choice));
}

void ClientCertificates::forget(const std::string& origin) {
    chosen_.erase(origin);
}

} // namespace shell
