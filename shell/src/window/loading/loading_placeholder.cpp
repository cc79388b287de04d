/*
 * Paints a spinning ring over a web view until the page that follows the loading page commits, or
 * until an engine prompt needs the view. The draw handler replaces the engine's picture, while a
 * tick callback keeps asking for new frames. Policy decisions supply the address named in the late
 * hint, and load and process-end signals decide when the cover goes. Each way out runs through
 * uncover(), which detaches everything the constructor attached.
 */
#include "loading/loading_placeholder.hpp"

#include "images/rgba_colour.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace shell {

namespace {

void set_colour(cairo_t* cr, std::uint32_t rgba) {
    const GdkRGBA colour = gdk_rgba_of(rgba);
    gdk_cairo_set_source_rgba(cr, &colour);
}

} // namespace

// Both the ring's angle and the hint's delay count from construction, on the monotonic clock, so a
// change of the system time moves neither.
LoadingPlaceholder::LoadingPlaceholder(WebKitWebView* view, LoadingLook look,
                                       std::chrono::seconds hint_after, EnginePrompts& prompts)
    : view_(retain(view)), prompts_(prompts), look_(std::move(look)),
      started_us_(g_get_monotonic_time()), hint_after_s_(static_cast<double>(hint_after.count())) {
    g_signal_connect(view, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    // Connected after the window's guard: what reaches it is on its way.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), this);
    tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(view), on_tick, this, nullptr);
    prompts_listener_ = prompts.listen([this](bool asking) {
        if (asking) {
            uncover();
        }
    });
}

LoadingPlaceholder::~LoadingPlaceholder() {
    // The signal handlers, the tick and the prompts listener hold a bare pointer to this object,
    // so they must be gone before it is.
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
    // A stroke lies half on each side of its path: diameter 40 and thickness 4 give radius 18, and
    // the outer edge lands at 20.
    const double radius = (look.diameter - look.thickness) / 2;
    const double elapsed = static_cast<double>(g_get_monotonic_time() - self->started_us_) / 1e6;
    // Only the fraction of a turn counts: 2.5 s at 1 s per turn leaves 0.5, which is an angle of
    // pi.
    const double turn = std::fmod(elapsed / look.seconds_per_turn, 1.0) * 2 * std::numbers::pi;
    cairo_set_line_width(cr, look.thickness);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    set_colour(cr, look.ring_track);
    cairo_stroke(cr);
    // Cairo's angles grow clockwise from three o'clock, since y points down, so -0.75 pi to -0.25
    // pi is the top quarter. The stroke before has cleared the path, so the full circle is not
    // drawn again.
    cairo_arc(cr, cx, cy, radius, -0.75 * std::numbers::pi + turn, -0.25 * std::numbers::pi + turn);
    set_colour(cr, look.ring_arc);
    cairo_stroke(cr);
    if (elapsed >= self->hint_after_s_) {
        self->draw_hint(widget, cr, cy + look.diameter / 2 + 16);
    }
    return TRUE; // the engine's own picture of the page stays hidden
}

void LoadingPlaceholder::draw_hint(GtkWidget* widget, cairo_t* cr, double top) const {
    // The host is what a person knows of the address on its way.
    std::string text = "Still connecting\u2026";
    if (!awaited_uri_.empty()) {
        if (GUri* parsed = g_uri_parse(awaited_uri_.c_str(), G_URI_FLAGS_NONE, nullptr)) {
            if (const char* host = g_uri_get_host(parsed); host != nullptr && *host != '\0') {
                const int port = g_uri_get_port(parsed);
                text = "Still connecting to " + std::string(host) +
                       (port > 0 ? ":" + std::to_string(port) : "") + "\u2026";
            }
            g_uri_unref(parsed);
        }
    }
    GRef<PangoLayout> layout = adopt(gtk_widget_create_pango_layout(widget, text.c_str()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    cairo_move_to(cr, (gtk_widget_get_allocated_width(widget) - width) / 2.0, top);
    set_colour(cr, look_.ring_arc);
    pango_cairo_show_layout(cr, layout.get());
}

gboolean LoadingPlaceholder::on_tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<LoadingPlaceholder*>(data);
    const double elapsed = static_cast<double>(g_get_monotonic_time() - self->started_us_) / 1e6;
    if (!self->hint_shown_ && elapsed >= self->hint_after_s_) {
        self->hint_shown_ = true;
        gtk_widget_queue_draw(widget); // the line under the ring, once
    }
    // Diameter 40 gives a reach of 22, so a square of 44 is redrawn per frame instead of the whole
    // view. The 2 extra pixels take up the halves lost in the integer centre and the soft edge of
    // the stroke.
    const int reach = static_cast<int>(std::ceil(self->look_.diameter / 2)) + 2;
    const int cx = gtk_widget_get_allocated_width(widget) / 2;
    const int cy = gtk_widget_get_allocated_height(widget) / 2;
    gtk_widget_queue_draw_area(widget, cx - reach, cy - reach, 2 * reach, 2 * reach);
    return G_SOURCE_CONTINUE;
}

void LoadingPlaceholder::on_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                                         gpointer data) {
    auto* self = static_cast<LoadingPlaceholder*>(data);
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    // The first commit is the loading page itself, which comes back when its process ends;
    // the next one is what replaces it.
    const char* uri = webkit_web_view_get_uri(view);
    const std::string committed = uri ? uri : "";
    // Taking the flag at every commit lets one process end excuse one commit only. After it, the
    // loading page's own address keeps the cover; any other address, or a commit with no process
    // end before it, removes it.
    const bool came_back = std::exchange(self->process_ended_, false);
    if (self->loading_page_uri_.empty()) {
        self->loading_page_uri_ = committed;
    } else if (!came_back || committed != self->loading_page_uri_) {
        self->uncover();
    }
}

gboolean LoadingPlaceholder::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type, gpointer data) {
    // The view goes on naming the loading page while a navigation its script started is
    // under way, so the address is taken from the navigation itself.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        static_cast<LoadingPlaceholder*>(data)->awaited_uri_ = uri ? uri : "";
    }
    // FALSE leaves the decision itself to others; the address is only noted here.
    return FALSE;
}

void LoadingPlaceholder::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer data) {
    static_cast<LoadingPlaceholder*>(data)->process_ended_ = true;
}

// Runs its steps once, however many of the commit, the prompt and the destructor call it. The last
// redraw is what brings the engine's picture up, as no tick asks for one any more.
void LoadingPlaceholder::uncover() {
    if (!covering_) {
        return;
    }
    covering_ = false;
    prompts_.stop_listening(prompts_listener_);
    gtk_widget_remove_tick_callback(GTK_WIDGET(view_.get()), tick_);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    gtk_widget_queue_draw(GTK_WIDGET(view_.get()));
}

} // namespace shell
