#pragma once
// Draws a window's loading ring natively over its web view until the view commits the page
// that replaces the loading page. The engine stops drawing a page as soon as a navigation
// away from it begins, and under load draws nothing at all for seconds at start; the toolkit
// draws this at once and keeps it turning whatever the engine does.

#include "shell/gobject.hpp"
#include "shell/loading_look.hpp"

#include <webkit2/webkit2.h>

namespace shell {

class LoadingPlaceholder {
  public:
    LoadingPlaceholder(WebKitWebView* view, LoadingLook look);
    ~LoadingPlaceholder();
    LoadingPlaceholder(const LoadingPlaceholder&) = delete;
    LoadingPlaceholder& operator=(const LoadingPlaceholder&) = delete;

  private:
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    void uncover();

    GRef<WebKitWebView> view_;
    LoadingLook look_;
    gint64 started_us_;
    guint tick_ = 0;
    int commits_ = 0;
    bool covering_ = true;
};

} // namespace shell
