#include "recovery/sign_in_prompts.hpp"

#include "dialogs/question_dialog.hpp"
#include "sign_in/sign_in_words.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace shell {

namespace {

bool asks_for_a_password(WebKitAuthenticationRequest* request) {
    switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
        return true;
    default:
        return false;
    }
}

const char* or_empty(const char* text) {
    return text ? text : "";
}

// "host", or "host:port" where the port is not the scheme's own.
std::string host_of(WebKitSecurityOrigin* origin) {
    const char* host = webkit_security_origin_get_host(origin);
    const guint16 port = webkit_security_origin_get_port(origin);
    const char* scheme = webkit_security_origin_get_protocol(origin);
    const bool usual = port == 0 || (port == 80 && g_strcmp0(scheme, "http") == 0) ||
                       (port == 443 && g_strcmp0(scheme, "https") == 0);
    std::string shown = or_empty(host);
    return usual ? shown : shown + ":" + std::to_string(port);
}

bool same_origin(WebKitSecurityOrigin* a, WebKitSecurityOrigin* b) {
    return g_strcmp0(webkit_security_origin_get_protocol(a),
                     webkit_security_origin_get_protocol(b)) == 0 &&
           g_ascii_strcasecmp(or_empty(webkit_security_origin_get_host(a)),
                              or_empty(webkit_security_origin_get_host(b))) == 0 &&
           webkit_security_origin_get_port(a) == webkit_security_origin_get_port(b);
}

struct OriginUnref {
    void operator()(WebKitSecurityOrigin* origin) const { webkit_security_origin_unref(origin); }
};
using Origin = std::unique_ptr<WebKitSecurityOrigin, OriginUnref>;

SignInAsker asker_of(WebKitWebView* view, WebKitAuthenticationRequest* request) {
    SignInAsker asker;
    Origin asking(webkit_authentication_request_get_security_origin(request));
    asker.asking =
        asking ? host_of(asking.get()) : or_empty(webkit_authentication_request_get_host(request));
    asker.proxy = webkit_authentication_request_is_for_proxy(request);
    asker.retry = webkit_authentication_request_is_retry(request);
    asker.realm = or_empty(webkit_authentication_request_get_realm(request));
    // The engine does not say which frame asks: a server of another origin than the page the
    // window shows, or is on its way to, can only be a frame's, or a load of the page's own.
    // The view names the page on its way only once it commits; its main resource at once.
    WebKitWebResource* main = webkit_web_view_get_main_resource(view);
    const char* page_uri = main ? webkit_web_resource_get_uri(main) : webkit_web_view_get_uri(view);
    Origin page(page_uri ? webkit_security_origin_new_for_uri(page_uri) : nullptr);
    if (!asker.proxy && asking && page && webkit_security_origin_get_host(page.get()) &&
        !same_origin(asking.get(), page.get())) {
        asker.page = host_of(page.get());
    }
    return asker;
}

GtkWidget* field(GtkGrid* grid, int row, const char* label, GtkWidget* entry) {
    GtkWidget* name = gtk_label_new_with_mnemonic(label);
    gtk_label_set_xalign(GTK_LABEL(name), 1.0);
    gtk_label_set_mnemonic_widget(GTK_LABEL(name), entry);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_grid_attach(grid, name, 0, row, 1, 1);
    gtk_grid_attach(grid, entry, 1, row, 1, 1);
    return entry;
}

} // namespace

SignInPrompts::SignInPrompts(WebKitWebView* view, std::function<void()> changed)
    : view_(retain(view)), changed_(std::move(changed)) {
    // The engine keeps a frame's sign-in waiting after its page has gone: a new page's load
    // ends every question of the page before it.
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_STARTED) {
                             static_cast<SignInPrompts*>(data)->cancel_all();
                         }
                     }),
                     this);
}

void SignInPrompts::cancel_all() {
    if (waiting_.empty()) {
        return;
    }
    if (dialog_ != nullptr) {
        g_signal_handlers_disconnect_by_data(dialog_, this);
        gtk_widget_destroy(std::exchange(dialog_, nullptr));
    }
    for (auto& request : std::exchange(waiting_, {})) {
        g_signal_handlers_disconnect_by_data(request.get(), this);
        webkit_authentication_request_cancel(request.get());
    }
    changed_();
}

SignInPrompts::~SignInPrompts() {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    if (dialog_ != nullptr) {
        g_signal_handlers_disconnect_by_data(dialog_, this);
        gtk_widget_destroy(dialog_);
    }
    for (auto& request : waiting_) {
        g_signal_handlers_disconnect_by_data(request.get(), this);
    }
}

bool SignInPrompts::take(WebKitAuthenticationRequest* request) {
    if (!asks_for_a_password(request)) {
        return false;
    }
    if (waiting_.size() >= most_waiting) {
        webkit_authentication_request_authenticate(request, nullptr);
        return true;
    }
    // Cancelled by the engine when its load goes: the question goes with it.
    g_signal_connect(request, "cancelled",
                     G_CALLBACK(+[](WebKitAuthenticationRequest* gone, gpointer data) {
                         static_cast<SignInPrompts*>(data)->forget(gone);
                     }),
                     this);
    waiting_.push_back(retain(request));
    if (waiting_.size() == 1) {
        show_first();
        changed_();
    }
    return true;
}

void SignInPrompts::show_first() {
    WebKitAuthenticationRequest* request = waiting_.front().get();
    const SignInWords words = sign_in_words(asker_of(view_.get(), request));
    GtkWindow* parent = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_.get())));
    dialog_ = gtk_message_dialog_new(parent, GtkDialogFlags{}, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE,
                                     "%s", words.heading.c_str());
    make_question_of(parent, dialog_);
    gtk_window_set_title(GTK_WINDOW(dialog_), words.title.c_str());
    if (!words.detail.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s",
                                                 words.detail.c_str());
    }
    // The words can be selected and copied, as those of other messages.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog_));
    GList* lines = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* line = lines; line != nullptr; line = line->next) {
        if (GTK_IS_LABEL(line->data)) {
            gtk_label_set_selectable(GTK_LABEL(line->data), TRUE);
        }
    }
    g_list_free(lines);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    GtkWidget* user = field(GTK_GRID(grid), 0, "_User name", gtk_entry_new());
    GtkWidget* password = field(GTK_GRID(grid), 1, "_Password", gtk_entry_new());
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(password), GTK_INPUT_PURPOSE_PASSWORD);
    g_object_set_data(G_OBJECT(dialog_), "user", user);
    g_object_set_data(G_OBJECT(dialog_), "password", password);
    if (webkit_authentication_request_can_save_credentials(request)) {
        GtkWidget* remember = gtk_check_button_new_with_mnemonic("_Remember password");
        gtk_grid_attach(GTK_GRID(grid), remember, 1, 2, 1, 1);
        g_object_set_data(G_OBJECT(dialog_), "remember", remember);
    }
    // What the engine kept from a sign-in the user asked it to remember.
    if (WebKitCredential* kept = webkit_authentication_request_get_proposed_credential(request)) {
        gtk_entry_set_text(GTK_ENTRY(user), or_empty(webkit_credential_get_username(kept)));
        if (webkit_credential_has_password(kept)) {
            gtk_entry_set_text(GTK_ENTRY(password), webkit_credential_get_password(kept));
        }
        webkit_credential_free(kept);
    }
    gtk_container_add(GTK_CONTAINER(area), grid);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog_), "_Cancel", GTK_RESPONSE_CANCEL, "_Sign In",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    g_signal_connect(
        dialog_, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
            static_cast<SignInPrompts*>(data)->answer_first(GTK_WIDGET(dialog), response);
        }),
        this);
    gtk_widget_show_all(grid);
    gtk_widget_grab_focus(*gtk_entry_get_text(GTK_ENTRY(user)) ? password : user);
    gtk_window_present(GTK_WINDOW(dialog_));
}

void SignInPrompts::answer_first(GtkWidget* dialog, int response) {
    GRef<WebKitAuthenticationRequest> request = std::move(waiting_.front());
    waiting_.pop_front();
    g_signal_handlers_disconnect_by_data(request.get(), this);
    g_signal_handlers_disconnect_by_data(dialog, this);
    dialog_ = nullptr;
    gtk_widget_hide(dialog);
    // Any way out but the Sign In button (Cancel, Escape, the close button) signs in with
    // nothing, as the engine's own prompt does, so that the server's refusal is shown.
    if (response == GTK_RESPONSE_ACCEPT) {
        auto* user = GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), "user"));
        auto* password = GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), "password"));
        auto* remember = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dialog), "remember"));
        const bool keep = remember && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember));
        WebKitCredential* credential =
            webkit_credential_new(gtk_entry_get_text(user), gtk_entry_get_text(password),
                                  keep ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT
                                       : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        gtk_entry_set_text(password, "");
        webkit_authentication_request_authenticate(request.get(), credential);
        webkit_credential_free(credential);
    } else {
        webkit_authentication_request_authenticate(request.get(), nullptr);
    }
    gtk_widget_destroy(dialog);
    if (!waiting_.empty()) {
        show_first();
    } else {
        changed_();
    }
}

void SignInPrompts::forget(WebKitAuthenticationRequest* request) {
    auto found = std::find_if(waiting_.begin(), waiting_.end(),
                              [&](const auto& waiting) { return waiting.get() == request; });
    if (found == waiting_.end()) {
        return;
    }
    const bool shown = found == waiting_.begin();
    g_signal_handlers_disconnect_by_data(request, this);
    waiting_.erase(found);
    if (!shown) {
        return;
    }
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(std::exchange(dialog_, nullptr));
    if (!waiting_.empty()) {
        show_first();
    } else {
        changed_();
    }
}

} // namespace shell
