#include "site_permissions/site_permissions.hpp"

#include "folders/user_folders.hpp"
#include "frame_guard_script.hpp"
#include "site_permissions/clipboard_text.hpp"
#include "site_permissions/notification_budget.hpp"
#include "site_permissions/permission_dialog.hpp"
#include "site_permissions/permission_kind.hpp"
#include "web_context.hpp"
#include "webview_window.hpp"

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace shell {

namespace {

// Requests beyond this many waiting for the user are refused: a page cannot pile them up.
constexpr std::size_t most_waiting = 8;

// Empty for a request type not listed here and for a media request that names no device; request()
// refuses both. Audio is tested apart from the other devices, so a screen or camera request can
// carry the microphone too.
std::optional<PermissionAsk> ask_of(WebKitPermissionRequest* request) {
    PermissionAsk ask;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        ask.kinds = {PermissionKind::Location};
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media)) {
            ask.kinds.push_back(PermissionKind::ScreenCapture);
        } else if (webkit_user_media_permission_is_for_video_device(media)) {
            ask.kinds.push_back(PermissionKind::Camera);
        }
        if (webkit_user_media_permission_is_for_audio_device(media)) {
            ask.kinds.push_back(PermissionKind::Microphone);
        }
    } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        ask.kinds = {PermissionKind::ClipboardRead};
    } else if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
        ask.kinds = {PermissionKind::PointerLock};
    } else if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
        auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
        ask.kinds = {PermissionKind::StorageAccess};
        ask.embedded_site =
            webkit_website_data_access_permission_request_get_requesting_domain(access);
    }
    if (ask.kinds.empty()) {
        return std::nullopt;
    }
    return ask;
}

void answer(WebKitPermissionRequest* request, bool allowed) {
    if (allowed && WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        // Text the engine would not see is offered as it reads it first (clipboard_text.hpp).
        std::shared_ptr<WebKitPermissionRequest> held = retain(request);
        // The grant may come after this function has returned, so the callback holds its own
        // reference to the request.
        offer_clipboard_text([held] { webkit_permission_request_allow(held.get()); });
        return;
    }
    if (allowed) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

// One web view's requests: answers given for the document it shows, and the questions
// waiting for the user, asked one at a time.
class ViewPermissions {
  public:
    ViewPermissions(std::shared_ptr<SitePermissions> site, WebKitWebView* view)
        : site_(std::move(site)), view_(view) {
        g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
        g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query), this);
        g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    }
    ~ViewPermissions() { leave_document(); }
    ViewPermissions(const ViewPermissions&) = delete;
    ViewPermissions& operator=(const ViewPermissions&) = delete;

  private:
    struct Waiting {
        GRef<WebKitPermissionRequest> request;
        PermissionAsk ask;
    };

    // Every kind the ask names must be allowed; one denial denies it all.
    std::optional<bool> known_answer(const PermissionAsk& ask) {
        // An answer given for this document wins over a remembered one. With the camera allowed
        // and the microphone unknown, all_known ends false and the result is empty, so the user is
        // asked; with the microphone denied, the result is false whatever the camera's answer.
        bool all_known = true;
        for (PermissionKind kind : ask.kinds) {
            const std::string key = answer_key(kind, ask);
            std::optional<bool> known;
            if (auto given = page_answers_.find(key); given != page_answers_.end()) {
                known = given->second;
            } else {
                known = site_->remembered().answer(origin_, key);
            }
            // An empty optional does not equal false, so only a real denial ends the search here.
            if (known == false) {
                return false;
            }
            all_known = all_known && known.has_value();
        }
        return all_known ? std::optional<bool>(true) : std::nullopt;
    }

    void request(WebKitPermissionRequest* request) {
        // Taken out first because ask_of() does not know notification requests, and they would be
        // refused below.
        if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
            request_notifications(request);
            return;
        }
        std::optional<PermissionAsk> ask = ask_of(request);
        // What the dialog cannot name (protected media, device lists, plug-ins) is refused,
        // as is all a document without an origin of its own asks for.
        if (!ask || origin_.empty()) {
            answer(request, false);
            return;
        }
        if (auto known = known_answer(*ask)) {
            answer(request, *known);
            return;
        }
        // The request on screen counts too, as it stays at the front until answered: one shown and
        // seven behind it are the most.
        if (waiting_.size() >= most_waiting) {
            answer(request, false);
            return;
        }
        waiting_.push_back({retain(request), std::move(*ask)});
        ask_next();
    }

    void request_notifications(WebKitPermissionRequest* request) {
        if (!site_->may_notify(origin_)) {
            answer(request, false);
            return;
        }
        // With no service to show them, "denied" says so at once.
        std::shared_ptr<WebKitPermissionRequest> held = retain(request);
        // Captures the request but not this object, so the answer may arrive after the view has
        // gone.
        site_->notifications().probe([held](bool available) { answer(held.get(), available); });
    }

    void ask_next() {
        // Loops because a known answer or a missing window settles the front request without a
        // dialog. A request that does get a dialog stays at the front, where answered() expects
        // it.
        while (!dialog_ && !waiting_.empty()) {
            if (auto known = known_answer(waiting_.front().ask)) {
                // An earlier answer settled this one too.
                answer(waiting_.front().request.get(), *known);
                waiting_.pop_front();
                continue;
            }
            GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
            if (!GTK_IS_WINDOW(top)) {
                answer(waiting_.front().request.get(), false);
                waiting_.pop_front();
                continue;
            }
            const PermissionAsk& ask = waiting_.front().ask;
            dialog_ = std::make_unique<PermissionDialog>(
                GTK_WINDOW(top), permission_title(ask), permission_question(origin_, ask), origin_,
                [this](DialogAnswer given) { answered(given); });
        }
    }

    void answered(DialogAnswer given) {
        Waiting asked = std::move(waiting_.front());
        waiting_.pop_front();
        // One click answers each kind under its own key, so after camera and microphone are
        // allowed together, a later request for the camera alone finds its answer.
        for (PermissionKind kind : asked.ask.kinds) {
            const std::string key = answer_key(kind, asked.ask);
            // The engine asks for the clipboard only in answer to the user's own input, so
            // asking again after a denial cannot pester; any other page could ask in a loop.
            if (given.allowed || given.remember || kind != PermissionKind::ClipboardRead) {
                page_answers_[key] = given.allowed;
            }
            // A remembered answer is also in page_answers_ by now, so a failed save only warns and
            // the document keeps its answer.
            if (given.remember) {
                if (auto kept = site_->remembered().remember(origin_, key, given.allowed); !kept) {
                    g_warning("cannot keep a permission answer: %s", kept.error().c_str());
                }
            }
        }
        answer(asked.request.get(), given.allowed);
        // Destroys the dialog whose response handler is calling us. That handler has moved the
        // callback out and does not touch the dialog afterwards. It has to go before ask_next(),
        // which opens a dialog only when there is none.
        dialog_.reset();
        ask_next();
    }

    // Answers given without "remember" hold for the document they were given to (but for a
    // clipboard denial, which holds for its request alone); what is still waiting is refused,
    // as its page is gone.
    void leave_document() {
        dialog_.reset();
        for (Waiting& waiting : std::exchange(waiting_, {})) {
            answer(waiting.request.get(), false);
        }
        page_answers_.clear();
        for (const GRef<WebKitNotification>& notification : std::exchange(notices_, {})) {
            g_signal_handlers_disconnect_by_data(notification.get(), this);
        }
    }

    // The window's notifications on the desktop, oldest first, within its origin's budget.
    bool admit_notice(WebKitNotification* notification) {
        if (!notice_budgets_[origin_].admit(NotificationBudget::Clock::now())) {
            return false;
        }
        if (notices_.size() >= NotificationBudget::most_at_once) {
            GRef<WebKitNotification> oldest = std::move(notices_.front());
            notices_.pop_front();
            g_signal_handlers_disconnect_by_data(oldest.get(), this);
            webkit_notification_close(oldest.get()); // off the desktop, and the page hears it
        }
        g_signal_connect(notification, "closed", G_CALLBACK(on_notice_closed), this);
        notices_.push_back(retain(notification));
        return true;
    }

    // Frees the place of a notification closed by the page or on the desktop; the minute's count
    // still includes it.
    static void on_notice_closed(WebKitNotification* closed, gpointer data) {
        auto* self = static_cast<ViewPermissions*>(data);
        g_signal_handlers_disconnect_by_data(closed, self);
        std::erase_if(self->notices_, [closed](const GRef<WebKitNotification>& notification) {
            return notification.get() == closed;
        });
    }

    // An empty result makes on_query() return FALSE, which leaves the query to the engine.
    std::optional<WebKitPermissionState> query(std::string_view name, std::string_view origin) {
        if (name == "notifications") {
            if (site_->may_notify(origin) && origin == origin_) {
                return std::nullopt; // the engine knows what this page was granted
            }
            return WEBKIT_PERMISSION_STATE_DENIED;
        }
        const auto kind = permission_from_name(name);
        // Storage access is remembered for each embedded site, which a query does not name, so
        // there is no key to look up.
        if (!kind || *kind == PermissionKind::StorageAccess) {
            return std::nullopt;
        }
        if (origin != origin_) {
            return WEBKIT_PERMISSION_STATE_DENIED; // a frame of another origin
        }
        // Looks the one kind up without asking the user: a query for "camera" with no answer yet
        // reports that a request would prompt.
        const auto known = known_answer(PermissionAsk{{*kind}, {}});
        if (!known) {
            return WEBKIT_PERMISSION_STATE_PROMPT;
        }
        return *known ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED;
    }

    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer self) {
        static_cast<ViewPermissions*>(self)->request(request);
        // TRUE claims the request even while it waits for the user; the reply is sent later
        // through the reference kept in the queue.
        return TRUE;
    }

    static gboolean on_query(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer self) {
        WebKitSecurityOrigin* asking = webkit_permission_state_query_get_security_origin(query);
        GString_ptr origin(asking ? webkit_security_origin_to_string(asking) : nullptr);
        const auto state = static_cast<ViewPermissions*>(self)->query(
            webkit_permission_state_query_get_name(query), origin ? origin.get() : "");
        if (!state) {
            return FALSE;
        }
        webkit_permission_state_query_finish(query, *state);
        return TRUE;
    }

    static gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                                         gpointer data) {
        auto* self = static_cast<ViewPermissions*>(data);
        // The origin is checked first, so one that may not notify spends none of the budget.
        if (self->site_->may_notify(self->origin_) && self->admit_notice(notification)) {
            self->site_->notifications().show(view, notification);
        } else {
            webkit_notification_close(notification);
        }
        return TRUE;
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        // Until the commit the old document is still in place and its answers hold. At the commit
        // they go before origin_ changes, so none is applied to the new origin.
        if (event != WEBKIT_LOAD_COMMITTED) {
            return;
        }
        auto* self = static_cast<ViewPermissions*>(data);
        self->leave_document();
        const char* uri = webkit_web_view_get_uri(view);
        self->origin_ = origin_of(uri ? uri : "");
    }

    std::shared_ptr<SitePermissions> site_;
    WebKitWebView* view_; // owns this
    std::string origin_;  // of the document committed last
    std::map<std::string, bool> page_answers_;
    std::deque<Waiting> waiting_;
    std::unique_ptr<PermissionDialog> dialog_;
    // By origin, not document: a page that reloads itself starts on what it has spent. Only
    // origins that may notify have one.
    std::map<std::string, NotificationBudget> notice_budgets_;
    std::deque<GRef<WebKitNotification>> notices_;
};

} // namespace

PageScript frame_guard() {
    return PageScript{std::string(scripts::frame_guard), false};
}

std::string origin_of(std::string_view uri) {
    if (uri.empty()) {
        return {};
    }
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(std::string(uri).c_str());
    if (!origin) {
        return {};
    }
    GString_ptr text(webkit_security_origin_to_string(origin));
    webkit_security_origin_unref(origin);
    return text ? text.get() : "";
}

SitePermissions::SitePermissions(const ApplicationDescription& description,
                                 const std::vector<std::string>& notifying_addresses,
                                 std::shared_ptr<DesktopNotifier> notifier)
    : remembered_(user_folders(description.identity.identifier).data + "/permissions.json"),
      notifications_(std::move(notifier)) {
    notifying_origins_.insert(std::string(builtin_origin));
    for (const std::string& address : notifying_addresses) {
        // Addresses without an origin are left out: an empty string in the set would let every
        // document without an origin notify.
        if (std::string origin = origin_of(address); !origin.empty()) {
            notifying_origins_.insert(std::move(origin));
        }
    }
}

bool SitePermissions::may_notify(std::string_view origin) const {
    return notifying_origins_.contains(origin);
}

void SitePermissions::watch(GtkWebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    // Without this the engine offers pages no camera, microphone or screen at all; with it,
    // each use is the user's answer to a question.
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
    watch_clipboard_owner();
    // The view owns the ViewPermissions and deletes it along with its data. The shared pointer
    // inside keeps this object alive that long, so this object must itself be held by a shared_ptr
    // when watch() is called.
    g_object_set_data_full(G_OBJECT(view), "shell-site-permissions",
                           std::make_unique<ViewPermissions>(shared_from_this(), view).release(),
                           [](gpointer data) { delete static_cast<ViewPermissions*>(data); });
}

} // namespace shell
