#include "page_note.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace shell {

namespace {

constexpr gint64 fade_us = 700'000;
constexpr double margin = 16;  // between the view's top and the note
constexpr double padding = 12; // around the text
constexpr int widest = 560;    // of the text, so a note never spans a wide screen

void rounded_box(cairo_t* cr, double x, double y, double width, double height, double radius) {
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + height - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

} // namespace

PageNote::PageNote(WebKitWebView* view, EnginePrompts& prompts)
    : view_(retain(view)), prompts_(prompts) {
    // After the view: the note lies over what the engine drew.
    g_signal_connect_after(view, "draw", G_CALLBACK(on_draw), this);
    prompts_listener_ = prompts.listen([this](bool asking) {
        if (asking) {
            hide();
        }
    });
}

PageNote::~PageNote() {
    hide();
    prompts_.stop_listening(prompts_listener_);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageNote::show(std::string text, std::chrono::milliseconds shown_for) {
    if (prompts_.asking()) {
        return; // what the engine asks comes first; the note would be gone before it is answered
    }
    repaint(); // where an earlier note was
    text_ = std::move(text);
    shown_at_us_ = g_get_monotonic_time();
    fades_at_us_ = shown_at_us_ + std::chrono::microseconds(shown_for).count();
    if (tick_ == 0) {
        tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(view_.get()), on_tick, this, nullptr);
    }
    gtk_widget_queue_draw(GTK_WIDGET(view_.get()));
}

void PageNote::hide() {
    if (text_.empty()) {
        return;
    }
    text_.clear();
    if (tick_ != 0) {
        gtk_widget_remove_tick_callback(GTK_WIDGET(view_.get()), tick_);
        tick_ = 0;
    }
    repaint();
}

double PageNote::opacity() const {
    const gint64 now = g_get_monotonic_time();
    if (text_.empty() || now >= fades_at_us_ + fade_us) {
        return 0;
    }
    return now <= fades_at_us_ ? 1 : 1 - static_cast<double>(now - fades_at_us_) / fade_us;
}

void PageNote::repaint() {
    if (drawn_.width > 0) {
        gtk_widget_queue_draw_area(GTK_WIDGET(view_.get()), drawn_.x, drawn_.y, drawn_.width,
                                   drawn_.height);
    }
}

gboolean PageNote::on_tick(GtkWidget*, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<PageNote*>(data);
    if (g_get_monotonic_time() < self->fades_at_us_) {
        return G_SOURCE_CONTINUE;
    }
    self->repaint();
    if (self->opacity() > 0) {
        return G_SOURCE_CONTINUE;
    }
    self->tick_ = 0;
    self->text_.clear();
    return G_SOURCE_REMOVE;
}

gboolean PageNote::on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* self = static_cast<PageNote*>(data);
    const double shown = self->opacity();
    if (shown <= 0) {
        return FALSE;
    }
    const int view_width = gtk_widget_get_allocated_width(widget);
    GRef<PangoLayout> layout = adopt(gtk_widget_create_pango_layout(widget, self->text_.c_str()));
    pango_layout_set_width(
        layout.get(),
        std::max(1, std::min(widest, view_width - 2 * static_cast<int>(margin + padding))) *
            PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout.get(), -4); // a long address does not fill the page
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    const double width = logical.width + 2 * padding;
    const double height = logical.height + 2 * padding;
    const double x = std::round((view_width - width) / 2);
    const double y = margin;
    cairo_save(cr);
    rounded_box(cr, x, y, width, height, 8);
    cairo_set_source_rgba(cr, 0.13, 0.13, 0.13, 0.9 * shown);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, shown);
    cairo_move_to(cr, x + padding - logical.x, y + padding);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
    self->drawn_ = {static_cast<int>(x) - 1, static_cast<int>(y) - 1,
                    static_cast<int>(std::ceil(width)) + 2,
                    static_cast<int>(std::ceil(height)) + 2};
    return FALSE;
}

} // namespace shell
