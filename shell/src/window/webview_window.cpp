#include "webview_window.hpp"

#include "folders/print_folder.hpp"
#include "images/rgba_colour.hpp"
#include "images/rgba_image.hpp"
#include "kit/main_thread.hpp"
#include "leave_question.hpp"
#include "loading/loading_placeholder.hpp"
#include "page_controls/context_menu.hpp"
#include "recovery/error_page.hpp"
#include "recovery/page_recovery.hpp"
#include "script_worlds.hpp"
#include "window_control/window_functions.hpp"

#include <cmath>
#include <memory>

namespace shell {

namespace {

bool same_origin(const std::string& one, const char* other) {
    using Origin = std::unique_ptr<WebKitSecurityOrigin, decltype(&webkit_security_origin_unref)>;
    const Origin a(webkit_security_origin_new_for_uri(one.c_str()), webkit_security_origin_unref);
    const Origin b(webkit_security_origin_new_for_uri(other), webkit_security_origin_unref);
    const GString_ptr a_text(a ? webkit_security_origin_to_string(a.get()) : nullptr);
    const GString_ptr b_text(b ? webkit_security_origin_to_string(b.get()) : nullptr);
    return a_text && b_text && g_strcmp0(a_text.get(), b_text.get()) == 0;
}

int logical(double pixels) {
    return static_cast<int>(std::lround(pixels));
}

void apply_size_limits(GtkWindow* window, const WindowSettings& settings) {
    GdkGeometry geometry{};
    int hints = 0;
    if (settings.min_width || settings.min_height) {
        geometry.min_width = logical(settings.min_width.value_or(0));
        geometry.min_height = logical(settings.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (settings.max_width || settings.max_height) {
        geometry.max_width = settings.max_width ? logical(*settings.max_width) : G_MAXINT16;
        geometry.max_height = settings.max_height ? logical(*settings.max_height) : G_MAXINT16;
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints != 0) {
        gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                      static_cast<GdkWindowHints>(hints));
    }
}

void apply_web_settings(WebKitWebView* view, const WindowSettings& settings) {
    WebKitSettings* web = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(web, settings.devtools.value_or(false));
    webkit_settings_set_enable_javascript(web, !settings.javascript_disabled);
    if (settings.user_agent) {
        webkit_settings_set_user_agent(web, settings.user_agent->c_str());
    }
    if (settings.background_color) {
        const GdkRGBA rgba = gdk_rgba_of(*settings.background_color);
        webkit_web_view_set_background_color(view, &rgba);
    }
}

} // namespace

GtkWebviewWindow::GtkWebviewWindow(const WindowSettings& settings, WebKitWebContext* context,
                                   WebKitUserContentManager* content, const RawIcon& default_icon,
                                   const LoadingLook& look, std::chrono::seconds no_answer_timeout,
                                   WebKitWebView* opener)
    : label_(settings.label), content_(retain(content)) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, settings.title.c_str());
    gtk_window_set_default_size(window_, logical(settings.width), logical(settings.height));
    apply_size_limits(window_, settings);
    set_window_functions(window_, {.resizable = settings.resizable,
                                   .minimizable = settings.minimizable,
                                   .maximizable = settings.maximizable,
                                   .closable = settings.closable});
    gtk_window_set_decorated(window_, settings.decorations);
    gtk_window_set_skip_taskbar_hint(window_, settings.skip_taskbar);
    gtk_window_set_skip_pager_hint(window_, settings.skip_taskbar);
    gtk_window_set_keep_above(window_, settings.always_on_top);
    gtk_window_set_keep_below(window_, settings.always_on_bottom);
    gtk_window_set_accept_focus(window_, settings.focusable);
    gtk_window_set_focus_on_map(window_, settings.focus);
    if (settings.center) {
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    } else if (settings.x && settings.y) {
        gtk_window_move(window_, logical(*settings.x), logical(*settings.y));
    }
    if (auto icon = pixbuf_of(default_icon.width, default_icon.height, default_icon.rgba)) {
        gtk_window_set_icon(window_, icon.get());
    }
    if (settings.visible_on_all_workspaces) {
        gtk_window_stick(window_);
    }
    if (settings.theme) {
        // GTK 3 themes a whole application, not one window: the last window asking wins.
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                     *settings.theme == Theme::Dark, nullptr);
    }
    if (settings.transparent) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_window_get_screen(window_))) {
            gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
            gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
        }
    }

    if (opener) {
        web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener,
                                                 "user-content-manager", content, "settings",
                                                 webkit_web_view_get_settings(opener), nullptr));
    } else {
        web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                 "user-content-manager", content, nullptr));
        apply_web_settings(web_view_, settings);
    }
    if (settings.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(web_view_, &clear);
    }
    g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(web_view_, "notify::uri", G_CALLBACK(on_uri_changed), this);
    g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_process_ended), this);
    // Closing by the user asks the page first, so its beforeunload can keep unsaved work: the
    // question shows where the page wants one, and the view says "close" once the page may
    // go. Destroying the window (the program ending, a signal) asks nothing.
    leave_question_ = std::make_unique<LeaveQuestion>(
        web_view_, window_, [this](bool leave) { close_asked_ = close_asked_ && leave; });
    // After others, so that they still see the window as it is when asked to close.
    g_signal_connect_after(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(web_view_, "close", G_CALLBACK(on_page_close), this);
    // A page's window.print() runs the engine's own dialog, with our folder for a file.
    g_signal_connect(
        web_view_, "print",
        G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer) -> gboolean {
            offer_print_folder(operation);
            return FALSE;
        }),
        nullptr);
    g_signal_connect(web_view_, "load-failed", G_CALLBACK(on_load_failed), this);
    // Before the guard: the error page's button asks for an address of the shell's own, which
    // recovery answers and the guard would refuse.
    recovery_ =
        std::make_unique<PageRecovery>(web_view_, label_, look, no_answer_timeout,
                                       [this](WebKitURIRequest* request) { load(request); });
    guard_top_level_navigations(web_view_, guarded_);
    handle_page_keys(window_, [this](Reload how) { reload(how); });
    trim_context_menu(*this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
}

GtkWebviewWindow::~GtkWebviewWindow() {
    leave_question_.reset();
    placeholder_.reset();
    recovery_.reset();
    g_signal_handlers_disconnect_by_data(web_view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!gtk_widget_in_destruction(GTK_WIDGET(window_))) {
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void GtkWebviewWindow::load(const std::string& uri) {
    // The request spells the address as the engine does, and so then do the navigation's
    // decision and its commit.
    GRef<WebKitURIRequest> request = adopt(webkit_uri_request_new(uri.c_str()));
    own_load_.grant(webkit_uri_request_get_uri(request.get()));
    webkit_web_view_load_request(web_view_, request.get());
}

void GtkWebviewWindow::load(WebKitURIRequest* request) {
    own_load_.grant(webkit_uri_request_get_uri(request));
    webkit_web_view_load_request(web_view_, request);
}

void GtkWebviewWindow::reload(Reload how) {
    if (recovery_->take_reload()) {
        return;
    }
    if (how == Reload::BypassingCache) {
        webkit_web_view_reload_bypass_cache(web_view_);
    } else {
        webkit_web_view_reload(web_view_);
    }
}

void GtkWebviewWindow::cover_while_loading(const LoadingLook& look,
                                           std::chrono::seconds hint_after) {
    placeholder_ =
        std::make_unique<LoadingPlaceholder>(web_view_, look, hint_after, recovery_->prompts());
}

void GtkWebviewWindow::show(const WindowSettings& settings) {
    gtk_widget_show(GTK_WIDGET(web_view_));
    if (settings.maximized) {
        gtk_window_maximize(window_);
    }
    if (settings.fullscreen) {
        gtk_window_fullscreen(window_);
    }
    if (settings.visible) {
        gtk_widget_show(GTK_WIDGET(window_));
        if (settings.focus) {
            gtk_window_present(window_);
        }
    }
}

Result<void> GtkWebviewWindow::eval(std::string script, ScriptWorld world, HeldUntil until) {
    if (!on_main_thread()) {
        // The toolkit lives on the main thread: hand the script over to it.
        struct Request {
            std::weak_ptr<GtkWebviewWindow> window;
            Script script;
        };
        auto request =
            std::make_unique<Request>(Request{weak_from_this(), {std::move(script), world, until}});
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                std::unique_ptr<Request> request(static_cast<Request*>(data));
                if (auto window = request->window.lock()) {
                    const Script& script = request->script;
                    (void)window->eval(std::move(request->script.source), script.world,
                                       script.until);
                }
                return G_SOURCE_REMOVE;
            },
            request.release(), nullptr);
        return {};
    }
    Script held{std::move(script), world, until};
    if (!may_run(until)) {
        held_scripts_.push_back(std::move(held));
        return {};
    }
    run_now(held);
    return {};
}

bool GtkWebviewWindow::may_run(HeldUntil until) const {
    return first_load_done_ || (until == HeldUntil::Committed && first_commit_done_);
}

void GtkWebviewWindow::release_held() {
    std::vector<Script> keep;
    for (Script& script : std::exchange(held_scripts_, {})) {
        if (may_run(script.until)) {
            run_now(script);
            if (!first_page_left_) {
                first_page_scripts_.push_back(script);
            }
        } else {
            keep.push_back(std::move(script));
        }
    }
    held_scripts_ = std::move(keep);
}

void GtkWebviewWindow::run_now(const Script& script) {
    const char* world = script.world == ScriptWorld::Shell ? shell_world : nullptr;
    webkit_web_view_evaluate_javascript(web_view_, script.source.data(),
                                        static_cast<gssize>(script.source.size()), world, nullptr,
                                        nullptr, nullptr, nullptr);
}

gboolean GtkWebviewWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkWebviewWindow*>(data);
    // A page process that no longer answers would keep the window open for good.
    if (!webkit_web_view_get_is_web_process_responsive(self->web_view_)) {
        return FALSE;
    }
    if (self->leave_question_->showing()) {
        self->leave_question_->present();
        return TRUE;
    }
    // Asked twice while the page decides, the engine would take the second as the answer.
    // Engine: WebKitGTK 2.50; leave_question.hpp says when this can go.
    if (!std::exchange(self->close_asked_, true)) {
        webkit_web_view_try_close(self->web_view_);
    }
    return TRUE;
}

void GtkWebviewWindow::on_page_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkWebviewWindow*>(data);
    if (self->close_asked_ || self->page_may_close_) {
        gtk_widget_destroy(GTK_WIDGET(self->window_));
    }
}

void GtkWebviewWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebviewWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->committed_uri_ = uri ? uri : "";
        self->shown_uri_ = self->committed_uri_;
        self->own_load_.load_ended(self->committed_uri_);
        // A question the user turned down was the last document's.
        self->close_asked_ = false;
    }
    if (self->first_page_ended_ && is_shell_page(uri ? uri : "")) {
        return; // the error page stands in for the first page; its Reload brings it back
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        if (!self->first_commit_done_ && !self->first_page_ended_) {
            self->first_page_uri_ = self->committed_uri_;
        } else if (std::exchange(self->first_page_ended_, false) &&
                   self->committed_uri_ == self->first_page_uri_) {
            // The first page came back after its process ended: it is the first page again.
            auto again = std::exchange(self->first_page_scripts_, {});
            self->held_scripts_.insert(self->held_scripts_.begin(),
                                       std::make_move_iterator(again.begin()),
                                       std::make_move_iterator(again.end()));
        } else if (self->committed_uri_ != self->first_page_uri_) {
            self->first_page_left_ = true;
            self->first_page_scripts_.clear();
        }
    }
    // Most held scripts wait for the first page to finish loading, not just to commit: until
    // then the page's own scripts have not run, and an event delivered earlier would find no
    // listener.
    if (event == WEBKIT_LOAD_COMMITTED && !self->first_commit_done_) {
        self->first_commit_done_ = true;
        self->release_held();
    }
    if (event == WEBKIT_LOAD_FINISHED && !self->first_load_done_) {
        self->first_load_done_ = true;
        self->release_held();
    }
}

void GtkWebviewWindow::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkWebviewWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || self->shown_uri_.empty() || self->shown_uri_ == uri) {
        return;
    }
    // The view names a navigation's target as soon as it starts. A document that routes
    // itself (History API, fragment) makes its own history entry's address the view's, and
    // never leaves its origin.
    WebKitBackForwardListItem* entry =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
    if (!entry || g_strcmp0(webkit_back_forward_list_item_get_uri(entry), uri) != 0 ||
        !same_origin(self->shown_uri_, uri)) {
        return;
    }
    self->shown_uri_ = uri;
    self->recovery_->document_routed(self->shown_uri_);
}

void GtkWebviewWindow::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer data) {
    auto* self = static_cast<GtkWebviewWindow*>(data);
    if (self->first_page_left_ || !self->first_commit_done_) {
        return;
    }
    // Until the next commit, scripts given are held as for a first page.
    self->first_page_ended_ = true;
    self->first_commit_done_ = self->first_load_done_ = false;
}

gboolean GtkWebviewWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri,
                                          GError*, gpointer data) {
    static_cast<GtkWebviewWindow*>(data)->own_load_.load_ended(failing_uri ? failing_uri : "");
    return FALSE;
}

} // namespace shell
