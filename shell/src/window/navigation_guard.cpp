/*
 * Connects a handler to a view's policy decisions that ignores a navigation when neither the
 * window's own-load pass nor may_navigate_top_level admits its target.
 */
#include "navigation_guard.hpp"

#include "assets/builtin_address.hpp"

namespace shell {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    const auto& page = *static_cast<const GuardedPage*>(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // A request without a URI is judged as an empty target, since a string_view must not be built
    // from null.
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri ? uri : "";
    if (page.own_load.admits(target) ||
        may_navigate_top_level(page.uri_before_commit(), target,
                               webkit_navigation_action_is_redirect(action))) {
        // FALSE leaves the decision to other handlers and then to the engine's default.
        return FALSE;
    }
    g_message("refused a navigation of window \"%s\" from %s to built-in content",
              page.label.c_str(),
              page.committed_uri.empty() ? "an empty page" : page.committed_uri.c_str());
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

} // namespace

void guard_top_level_navigations(WebKitWebView* view, const GuardedPage& page) {
    // The handler keeps a pointer to `page`, not a copy, so each decision reads the window's state
    // as it is then.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                     const_cast<GuardedPage*>(&page));
}

} // namespace shell
