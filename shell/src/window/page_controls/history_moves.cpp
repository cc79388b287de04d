#include "page_controls/history_moves.hpp"

#include "webview_window.hpp"

namespace shell {

namespace {

enum class Step { Back, Forward };

// The mouse's side buttons, as X numbers them.
constexpr guint back_button = 8;
constexpr guint forward_button = 9;

// The window's navigation guard keeps these from built-in content, as any navigation.
void go(const GtkWebviewWindow& window, Step step) {
    WebKitWebView* view = window.web_view();
    if (step == Step::Back) {
        webkit_web_view_go_back(view);
    } else {
        webkit_web_view_go_forward(view);
    }
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    const auto& window = *static_cast<GtkWebviewWindow*>(data);
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const bool alt = modifiers == GDK_MOD1_MASK;
    switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        if (!alt) {
            return FALSE;
        }
        [[fallthrough]];
    case GDK_KEY_Back:
        go(window, Step::Back);
        return TRUE;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        if (!alt) {
            return FALSE;
        }
        [[fallthrough]];
    case GDK_KEY_Forward:
        go(window, Step::Forward);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->type != GDK_BUTTON_PRESS ||
        (event->button != back_button && event->button != forward_button)) {
        return FALSE;
    }
    go(*static_cast<GtkWebviewWindow*>(data),
       event->button == back_button ? Step::Back : Step::Forward);
    return TRUE;
}

} // namespace

void handle_history_moves(GtkWebviewWindow& window) {
    // The window's keys are seen before the page, as the reload keys are.
    g_signal_connect(window.gtk_window(), "key-press-event", G_CALLBACK(on_key_press), &window);
    g_signal_connect(window.web_view(), "button-press-event", G_CALLBACK(on_button_press), &window);
}

} // namespace shell
