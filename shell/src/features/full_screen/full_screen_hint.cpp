#include "full_screen/full_screen_hint.hpp"

#include "page_note.hpp"
#include "pop_ups/pop_up_title.hpp"

#include <chrono>

namespace shell {

namespace {

constexpr std::chrono::seconds hint_shown_for{4};

gboolean on_enter(WebKitWebView*, gpointer data) {
    auto& window = *static_cast<GtkWebviewWindow*>(data);
    // The engine leaves full screen on Escape itself.
    window.note().show(pop_up_title(window.committed_uri(), "") +
                           " is now full screen\nPress Esc to leave full screen",
                       hint_shown_for);
    return FALSE; // the engine makes the window full screen
}

gboolean on_leave(WebKitWebView*, gpointer data) {
    static_cast<GtkWebviewWindow*>(data)->note().hide();
    return FALSE;
}

} // namespace

void hint_at_full_screen(GtkWebviewWindow& window) {
    g_signal_connect(window.web_view(), "enter-fullscreen", G_CALLBACK(on_enter), &window);
    g_signal_connect(window.web_view(), "leave-fullscreen", G_CALLBACK(on_leave), &window);
}

} // namespace shell
