#pragma once
// Links the user clicks that the window would follow itself where a browser opens them
// elsewhere: an address of the desktop's (mailto:, tel:) goes to the desktop and the page
// stays; a link clicked with the middle button, Ctrl or Shift goes to the desktop's browser
// when it leads to another origin, and opens a window of the program when it stays on the
// page's own. Only the user's own click counts (clicked_links.hpp); anything else is left to
// the engine as before.

#include "application_interface.hpp"
#include "pop_ups/pop_up_rule.hpp"
#include "webview_window.hpp"

namespace shell {

// `app` and `rule` must outlive the window.
void divert_followed_links(ApplicationInterface& app, PopUpRule& rule, GtkWebviewWindow& window);

} // namespace shell
