#pragma once
// Find in page: Ctrl+F opens a bar over the top of the page that finds a text in it (the
// engine's find controller) and counts the matches; Enter and F3 go to the next, Shift+Enter
// and Shift+F3 to the previous; Escape closes it and gives the focus back to the page.

#include "shell/gobject.hpp"

#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class FindBar {
  public:
    // Holds `view` (not yet in a container) under an overlay with the bar: content() is what
    // the window shows.
    explicit FindBar(WebKitWebView* view);
    ~FindBar();
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    GtkWidget* content() const { return overlay_.get(); }

  private:
    static gboolean on_view_key(GtkWidget* view, GdkEventKey* event, gpointer self);
    static gboolean on_entry_key(GtkWidget* entry, GdkEventKey* event, gpointer self);
    static void on_text_changed(GtkSearchEntry* entry, gpointer self);
    static void on_shown_changed(GObject* bar, GParamSpec*, gpointer self);
    static void on_found(WebKitFindController*, guint matches, gpointer self);
    static void on_not_found(WebKitFindController*, gpointer self);

    void open();
    void step(bool backwards);
    void show_count(guint matches);

    // Held until the bar goes, so that it can still let go of their signals when the window
    // was destroyed first.
    GRef<GtkWidget> overlay_;
    GRef<WebKitWebView> view_;
    WebKitFindController* finder_; // the view's
    GRef<GtkWidget> bar_;
    GRef<GtkWidget> entry_;
    GRef<GtkWidget> previous_;
    GRef<GtkWidget> next_;
    GtkWidget* count_ = nullptr; // the bar's
    std::string text_;
};

} // namespace shell
