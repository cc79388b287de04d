/*
 * Hides a web view behind a plain background and a turning ring until the view's second page
 * commits. A tick callback keeps asking for redraws, and on_draw() works out the ring's angle from
 * the time since construction, so late or dropped frames do not slow it. uncover() ends both, on
 * that commit or on destruction.
 */
#include "recovery/loading_placeholder.hpp"

#include "rgba_colour.hpp"

#include <cmath>
#include <numbers>

namespace shell {

namespace {

void set_colour(cairo_t* cr, std::uint32_t rgba) {
    const GdkRGBA colour = gdk_rgba_of(rgba);
    gdk_cairo_set_source_rgba(cr, &colour);
}

} // namespace

LoadingPlaceholder::LoadingPlaceholder(WebKitWebView* view, LoadingLook look)
    : view_(retain(view)), look_(std::move(look)), started_us_(g_get_monotonic_time()) {
    g_signal_connect(view, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(view), on_tick, this, nullptr);
}

LoadingPlaceholder::~LoadingPlaceholder() {
    uncover();
}

gboolean LoadingPlaceholder::on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto* self = static_cast<LoadingPlaceholder*>(data);
    const LoadingLook& look = self->look_;
    set_colour(cr, look.background);
    cairo_paint(cr);

    // As the loading page's style draws it: a ring whose top quarter is solid, turning
    // clockwise at a constant speed, centred in the view.
    const double cx = gtk_widget_get_allocated_width(widget) / 2.0;
    const double cy = gtk_widget_get_allocated_height(widget) / 2.0;
    // A stroke is centred on its path: diameter 40 and thickness 4 give radius 18, painted from 16
    // to 20.
    const double radius = (look.diameter - look.thickness) / 2;
    const double elapsed = static_cast<double>(g_get_monotonic_time() - self->started_us_) / 1e6;
    // At 2 seconds per turn, 5 seconds are 2.5 turns; the fraction 0.5 gives an angle of pi, half
    // a turn.
    const double turn = std::fmod(elapsed / look.seconds_per_turn, 1.0) * 2 * std::numbers::pi;
    cairo_set_line_width(cr, look.thickness);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    set_colour(cr, look.ring_track);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, radius, -0.75 * std::numbers::pi + turn, -0.25 * std::numbers::pi + turn);
    set_colour(cr, look.ring_arc);
    cairo_stroke(cr);
    return TRUE; // the engine's own picture of the page stays hidden
}

gboolean LoadingPlaceholder::on_tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    const auto* self = static_cast<LoadingPlaceholder*>(data);
    // Redraws just the square around the ring: diameter 40 gives a reach of 22. The 2 spare pixels
    // absorb the rounding of the centre below.
    const int reach = static_cast<int>(std::ceil(self->look_.diameter / 2)) + 2;
    const int cx = gtk_widget_get_allocated_width(widget) / 2;
    const int cy = gtk_widget_get_allocated_height(widget) / 2;
    gtk_widget_queue_draw_area(widget, cx - reach, cy - reach, 2 * reach, 2 * reach);
    return G_SOURCE_CONTINUE;
}

void LoadingPlaceholder::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<LoadingPlaceholder*>(data);
    // The first commit is the loading page itself; the next one is what replaces it.
    if (event == WEBKIT_LOAD_COMMITTED && ++self->commits_ == 2) {
        self->uncover();
    }
}

void LoadingPlaceholder::uncover() {
    // The destructor calls this again after the second commit; the tick callback must not be
    // removed twice.
    if (!covering_) {
        return;
    }
    covering_ = false;
    gtk_widget_remove_tick_callback(GTK_WIDGET(view_.get()), tick_);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    // With on_draw() disconnected, this redraw brings up the engine's own picture.
    gtk_widget_queue_draw(GTK_WIDGET(view_.get()));
}

} // namespace shell
