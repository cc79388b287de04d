#pragma once
// A short note the window draws over the top of its page, such as "this address cannot be
// opened here" or how to leave full screen, that fades after a few seconds. The toolkit draws
// it over whatever the engine drew, accelerated or not; it gives way for good as soon as the
// engine asks the user something, which it would otherwise hide.

#include "recovery/engine_prompts.hpp"
#include "shell/gobject.hpp"

#include <chrono>
#include <string>
#include <webkit2/webkit2.h>

namespace shell {

class PageNote {
  public:
    // `prompts` must outlive the note.
    PageNote(WebKitWebView* view, EnginePrompts& prompts);
    ~PageNote();
    PageNote(const PageNote&) = delete;
    PageNote& operator=(const PageNote&) = delete;

    // Shows `text` (lines apart by "\n") until `shown_for` has passed, then fades it out. A
    // newer note takes the place of one still shown.
    void show(std::string text, std::chrono::milliseconds shown_for);
    void hide();

  private:
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    double opacity() const;
    void repaint();

    GRef<WebKitWebView> view_;
    EnginePrompts& prompts_;
    unsigned prompts_listener_ = 0;
    std::string text_;
    gint64 shown_at_us_ = 0;
    gint64 fades_at_us_ = 0;
    guint tick_ = 0;
    GdkRectangle drawn_{}; // where the note was last drawn, in the view's coordinates
};

} // namespace shell
