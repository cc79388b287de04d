#pragma once
// Draws a window's loading ring natively over its web view until the view commits the page
// that replaces the loading page. The engine stops drawing a page as soon as a navigation
// away from it begins, and under load draws nothing at all for seconds at start; the toolkit
// draws this at once and keeps it turning whatever the engine does. A page that is long in
// coming gets a line saying which server is still awaited. It gives way for good as soon as
// the engine asks the user something, which it would otherwise hide.
// Engine: WebKitGTK 2.50 (seen with 2.50.6) without accelerated compositing stops painting
// a page once a navigation away from it begins, so what the loading page draws itself, its
// ring or a hint, stands still or vanishes; this can go once the engine keeps painting a page
// until the next one commits, and paints the first one as soon as it has it.

#include "recovery/engine_prompts.hpp"
#include "shell/gobject.hpp"
#include "shell/loading_look.hpp"

#include <chrono>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class LoadingPlaceholder {
  public:
    LoadingPlaceholder(WebKitWebView* view, LoadingLook look, std::chrono::seconds hint_after,
                       EnginePrompts& prompts);
    ~LoadingPlaceholder();
    LoadingPlaceholder(const LoadingPlaceholder&) = delete;
    LoadingPlaceholder& operator=(const LoadingPlaceholder&) = delete;

    // Whether the ring still hides the view.
    bool covering() const { return covering_; }

  private:
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer self);
    void uncover();
    void draw_hint(GtkWidget* widget, cairo_t* cr, double top) const;

    GRef<WebKitWebView> view_;
    EnginePrompts& prompts_;
    unsigned prompts_listener_ = 0;
    LoadingLook look_;
    gint64 started_us_;
    double hint_after_s_;
    guint tick_ = 0;
    std::string loading_page_uri_; // its first commit
    std::string awaited_uri_;      // of the navigation last let through
    bool hint_shown_ = false;
    bool process_ended_ = false;
    bool covering_ = true;
};

} // namespace shell
