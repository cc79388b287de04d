#include "pop_ups/followed_links.hpp"

#include "pop_ups/clicked_links.hpp"
#include "pop_ups/new_windows.hpp"
#include "recovery/failure_text.hpp"

#include <string>

namespace shell {

namespace {

struct Follower {
    ApplicationInterface* app;
    PopUpRule* rule;
    std::string label;
};

bool asks_for_elsewhere(WebKitNavigationAction* action) {
    return webkit_navigation_action_get_mouse_button(action) == 2 ||
           (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    const auto& follower = *static_cast<Follower*>(data);
    GtkWebviewWindow* window = follower.app->window_labelled(follower.label);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    const bool shown_here = engine_shows(address) || engine_fetches(address);
    if (!window || (shown_here && !asks_for_elsewhere(action))) {
        return FALSE;
    }
    const bool users = take_users_click(*window, action, address);
    Module* module = users ? module_for_link(*follower.app, *window, address) : nullptr;
    if (!shown_here && !module) {
        // Decided here, before the page is asked whether it may be left, which it is not.
        // With no page shown yet, the engine's failure gets the error page (recovery).
        if (!window->keep_page_with_note(describe_unshown_address(address))) {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (!users) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    if (module) {
        if (follower.rule->may_hand_off(true)) {
            open_clicked_link(*follower.app, *window, *module, address);
        }
    } else {
        open_link_in_pop_up(*follower.app, *follower.rule, *window, address);
    }
    return TRUE;
}

} // namespace

void divert_followed_links(ApplicationInterface& app, PopUpRule& rule, GtkWebviewWindow& window) {
    g_signal_connect_data(
        window.web_view(), "decide-policy", G_CALLBACK(on_decide_policy),
        new Follower{&app, &rule, window.label()},
        [](gpointer data, GClosure*) { delete static_cast<Follower*>(data); }, GConnectFlags{});
}

} // namespace shell
