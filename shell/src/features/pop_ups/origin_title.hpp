#pragma once
// A window of the description that shows a page of another origin than its start-up page's
// (after a link, a redirect, an identity provider's sign-in) names that origin before its own
// title, in the form pop-ups name theirs: "accounts.example — TITLE". Back on the start-up
// origin, or on built-in pages, it has its own title again. So a page from elsewhere cannot
// pass for the application's own, whatever it shows.

#include "application_interface.hpp"
#include "webview_window.hpp"

namespace shell {

// For as long as `window` lives; windows not of the description are left alone.
void name_origin_in_title(const ApplicationInterface& app, GtkWebviewWindow& window);

} // namespace shell
