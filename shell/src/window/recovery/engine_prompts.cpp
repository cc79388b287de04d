#include "recovery/engine_prompts.hpp"

#include <utility>

namespace shell {

namespace {

template <typename Request>
gboolean asked_elsewhere(WebKitWebView*, Request* request, gpointer self) {
    static_cast<EnginePrompts*>(self)->begin_elsewhere(G_OBJECT(request));
    return FALSE; // whoever answers it, the engine or a handler of ours, still does
}

} // namespace

bool is_certificate_question(WebKitAuthenticationRequest* request) {
    const WebKitAuthenticationScheme scheme = webkit_authentication_request_get_scheme(request);
    return scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED ||
           scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED;
}

EnginePrompts::EnginePrompts(WebKitWebView* view) : view_(retain(view)) {
    sign_ins_ = std::make_unique<SignInPrompts>(view, [this] {
        const bool was = asking();
        signing_in_ = sign_ins_->asking();
        changed(was);
    });
    g_signal_connect(view, "authenticate",
                     G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request,
                                    gpointer data) -> gboolean {
                         auto* self = static_cast<EnginePrompts*>(data);
                         if (self->sign_ins_->take(request)) {
                             return TRUE;
                         }
                         if (is_certificate_question(request)) {
                             // Asked in dialogs of the window, which say so themselves: the
                             // engine keeps the request until its load ends.
                             return FALSE;
                         }
                         self->watch_sign_in(request);
                         self->begin_in_view();
                         return FALSE;
                     }),
                     this);
    g_signal_connect(
        view, "script-dialog",
        G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog*, gpointer data) -> gboolean {
            static_cast<EnginePrompts*>(data)->begin_in_view();
            return FALSE;
        }),
        this);
    g_signal_connect(view, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                         return static_cast<EnginePrompts*>(data)->cancel_sign_in_on(event);
                     }),
                     this);
    g_signal_connect(view, "remove", G_CALLBACK(+[](GtkContainer*, GtkWidget*, gpointer data) {
                         static_cast<EnginePrompts*>(data)->end_in_view();
                     }),
                     this);
    g_signal_connect(view, "run-file-chooser",
                     G_CALLBACK(asked_elsewhere<WebKitFileChooserRequest>), this);
    g_signal_connect(view, "run-color-chooser",
                     G_CALLBACK(asked_elsewhere<WebKitColorChooserRequest>), this);
    g_signal_connect(view, "permission-request",
                     G_CALLBACK(asked_elsewhere<WebKitPermissionRequest>), this);
    g_signal_connect(view, "print", G_CALLBACK(asked_elsewhere<WebKitPrintOperation>), this);
    g_signal_connect(view, "show-option-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*,
                                    GdkRectangle*, gpointer data) -> gboolean {
                         static_cast<EnginePrompts*>(data)->begin_elsewhere(G_OBJECT(menu));
                         return FALSE;
                     }),
                     this);
}

EnginePrompts::~EnginePrompts() {
    sign_ins_.reset();
    watch_sign_in(nullptr);
    for (GObject* request : elsewhere_) {
        g_object_weak_unref(request, on_request_gone, this);
    }
    g_signal_handlers_disconnect_by_data(view_.get(), this);
}

unsigned EnginePrompts::listen(Listener listener) {
    listeners_.emplace(next_id_, std::move(listener));
    return next_id_++;
}

void EnginePrompts::stop_listening(unsigned id) {
    listeners_.erase(id);
}

void EnginePrompts::watch_sign_in(WebKitAuthenticationRequest* request) {
    if (sign_in_) {
        g_signal_handlers_disconnect_by_data(sign_in_.get(), this);
    }
    sign_in_ = retain(request);
    if (request) {
        // Cancelled by the user or by the engine when the load goes: either way it is over.
        g_signal_connect(request, "cancelled",
                         G_CALLBACK(+[](WebKitAuthenticationRequest*, gpointer data) {
                             static_cast<EnginePrompts*>(data)->end_in_view();
                         }),
                         this);
    }
}

bool EnginePrompts::cancel_sign_in_on(const GdkEventKey* event) {
    // Escape is Cancel in a dialog; the engine's sign-in has only the button. The key comes
    // here from the prompt, the view's child that holds the focus.
    // Engine: WebKitGTK 2.50 (seen with 2.50.6) binds no key to the Cancel of the sign-in it
    // draws in the view; this can go once Escape cancels it there.
    GtkWidget* prompt = gtk_container_get_focus_child(GTK_CONTAINER(view_.get()));
    if (event->keyval != GDK_KEY_Escape || !in_view_ || !sign_in_ || prompt == nullptr) {
        return false;
    }
    // As its Cancel does: on without a sign-in, so that the server's refusal is shown.
    webkit_authentication_request_authenticate(sign_in_.get(), nullptr);
    gtk_widget_destroy(prompt);
    gtk_widget_grab_focus(GTK_WIDGET(view_.get())); // the keys go to the page again
    return true;
}

void EnginePrompts::begin_in_view() {
    const bool was = asking();
    in_view_ = true;
    changed(was);
}

void EnginePrompts::end_in_view() {
    const bool was = asking();
    in_view_ = false;
    watch_sign_in(nullptr); // answered: Escape is the page's again
    changed(was);
}

void EnginePrompts::begin_elsewhere(GObject* request) {
    const bool was = asking();
    if (elsewhere_.insert(request).second) {
        g_object_weak_ref(request, on_request_gone, this);
    }
    changed(was);
}

void EnginePrompts::on_request_gone(gpointer data, GObject* request) {
    auto* self = static_cast<EnginePrompts*>(data);
    const bool was = self->asking();
    self->elsewhere_.erase(request);
    self->changed(was);
}

void EnginePrompts::changed(bool was_asking) {
    const bool now = asking();
    if (now == was_asking) {
        return;
    }
    // A listener may stop listening while it is told.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
        if (listeners_.contains(id)) {
            listener(now);
        }
    }
}

} // namespace shell
