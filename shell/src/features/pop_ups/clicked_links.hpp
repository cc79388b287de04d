#pragma once
// Links the user clicks in the top-level document of a window of the description, to open
// elsewhere (aimed at a new window, clicked with the middle button, Ctrl or Shift, or of a
// scheme the engine does not show) and leading to another origin: the module that opens
// addresses on the desktop (the link opener) gets them, judged by its own scope, and no
// pop-up opens. The engine's word that the user's input started the navigation and the
// trusted click that the shell's part in the page's process saw on that very link
// (web_process/link_clicks.cpp) show that the user clicked it; a page's script can make
// neither.

#include "application_interface.hpp"
#include "webview_window.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

// Whether two addresses are of one origin; an opaque origin (mailto:, data:) is nobody's.
bool same_origin(const std::string& page, const std::string& address);
// Listens for what the shell's part in the page's process says the user clicked.
void watch_clicked_links(GtkWebviewWindow& window);
// The user pressed a key, a button or touched the view: an earlier click counts no more.
void forget_clicked_link(WebKitWebView* view);
// Whether the engine's `action` towards `address` is the user's own click on a link in the
// top-level document of `window`. Uses up the click noted when it is that link's.
bool take_users_click(const GtkWebviewWindow& window, WebKitNavigationAction* action,
                      const std::string& address);
// The module that opens `address` on the desktop when the user clicked a link to it in
// `window`: a window of the description, another origin than its page's, a scheme the module
// takes. nullptr otherwise.
Module* module_for_link(const ApplicationInterface& app, const GtkWebviewWindow& window,
                        const std::string& address);
// Both of the above at once, for the engine's request for a new window of `window`.
Module* take_clicked_link(const ApplicationInterface& app, const GtkWebviewWindow& window,
                          WebKitNavigationAction* action, const std::string& address);
// Hands `address` to `module`'s external_address_command().
void open_clicked_link(ApplicationInterface& app, const GtkWebviewWindow& window, Module& module,
                       const std::string& address);

} // namespace shell
