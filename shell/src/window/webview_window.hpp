#pragma once
// A GTK window holding one WebKit web view, made from WindowSettings.

#include "assets/own_load_pass.hpp"
#include "navigation_guard.hpp"
#include "page_controls/page_keys.hpp"
#include "shell/application.hpp"
#include "shell/gobject.hpp"
#include "shell/loading_look.hpp"

#include <chrono>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

class FindBar;
class LeaveQuestion;
class LoadingPlaceholder;
class PageNote;
class PageRecovery;

class GtkWebviewWindow final : public WebviewWindow,
                               public std::enable_shared_from_this<GtkWebviewWindow> {
  public:
    // The window owns its web view; `content` holds the page scripts and the bridge handler.
    // `look` colours the shell's error page, which the window shows when a page cannot be
    // or gets no answer within `no_answer_timeout`. A view with an `opener` shares its page
    // process and its engine settings.
    GtkWebviewWindow(const WindowSettings& settings, WebKitWebContext* context,
                     WebKitUserContentManager* content, const RawIcon& default_icon,
                     const LoadingLook& look, std::chrono::seconds no_answer_timeout,
                     WebKitWebView* opener = nullptr);
    ~GtkWebviewWindow() override;
    GtkWebviewWindow(const GtkWebviewWindow&) = delete;
    GtkWebviewWindow& operator=(const GtkWebviewWindow&) = delete;

    const std::string& label() const override { return label_; }
    using WebviewWindow::eval;
    Result<void> eval(std::string script, ScriptWorld world, HeldUntil until) override;
    GtkWindow* gtk_window() const override { return window_; }
    WebKitWebView* web_view() const override { return web_view_; }
    WebKitUserContentManager* content_manager() const { return content_.get(); }

    // The address of the document now shown: the last committed main-frame address, not
    // the one a navigation has only started towards.
    const std::string& committed_uri() const { return committed_uri_; }
    const std::string& uri_before_commit() const { return guarded_.uri_before_commit(); }
    // What the user sees of it: that address as the document has since routed itself
    // (History API, fragment); before the first commit, uri_before_commit().
    const std::string& shown_uri() const {
        return shown_uri_.empty() ? uri_before_commit() : shown_uri_;
    }
    void set_opener_uri(std::string uri) { opener_uri_ = std::move(uri); }

    // Loads `uri` (or the whole `request`, a form's body included) as the window's own
    // navigation, which no page asked for.
    void load(const std::string& uri);
    void load(WebKitURIRequest* request);
    // What keeps the view showing something sound when its page cannot be shown.
    PageRecovery& recovery() { return *recovery_; }
    // Whether a navigation towards `target` is the one load() started.
    bool is_own_load(std::string_view target) const { return own_load_.admits(target); }
    // What F5 and Ctrl+R do: the page shown, again; on the error page, what its button does;
    // on a form's answer, ask before the form is sent again.
    void reload(Reload how);
    void show(const WindowSettings& settings);
    // Draws the loading ring natively until a page replaces the loading page, and after
    // `hint_after` the server it waits for.
    void cover_while_loading(const LoadingLook& look, std::chrono::seconds hint_after);
    // The short notes the window shows over its page.
    PageNote& note() { return *note_; }
    // Shows `text` as a note over the page shown, for an address that was not opened, and
    // says true; false while no page is shown yet (the loading ring covers the view).
    bool keep_page_with_note(const std::string& text);
    // The page may close the window itself (window.close()), as a window pages open may.
    void close_when_page_asks() { page_may_close_ = true; }

  private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer self);
    static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
    static void on_page_close(WebKitWebView* view, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event,
                                   const char* failing_uri, GError* error, gpointer self);
    struct Script {
        std::string source;
        ScriptWorld world;
        HeldUntil until;
    };
    // Whether a script held until `until` may run, given how far the first page has got.
    bool may_run(HeldUntil until) const;
    // Runs the kept scripts that may run now, in order; keeps the rest.
    void release_held();
    void run_now(const Script& script);

    std::string label_;
    GRef<WebKitUserContentManager> content_;
    GtkWindow* window_ = nullptr;       // owned by GTK's toplevel list until destroyed
    WebKitWebView* web_view_ = nullptr; // owned by the window
    std::string committed_uri_;
    std::string shown_uri_;
    std::string opener_uri_;
    bool first_commit_done_ = false;
    bool first_load_done_ = false;
    OwnLoadPass own_load_;
    GuardedPage guarded_{label_, own_load_, committed_uri_, opener_uri_};
    bool page_may_close_ = false;
    bool close_asked_ = false; // the page was asked whether it may go and has not said no
    std::vector<Script> held_scripts_;
    // What ran held in the first page, until another page replaces it: should the first
    // page's process end before that, the page comes back and they run in it again (the
    // program's first navigation among them).
    std::vector<Script> first_page_scripts_;
    std::string first_page_uri_;
    bool first_page_left_ = false;
    bool first_page_ended_ = false;
    std::unique_ptr<PageRecovery> recovery_;
    std::unique_ptr<PageNote> note_;
    std::unique_ptr<LoadingPlaceholder> placeholder_;
    std::unique_ptr<LeaveQuestion> leave_question_;
    std::unique_ptr<FindBar> find_bar_;
};

} // namespace shell
