#pragma once
// Links the user clicks in the top-level document of a window of the description, aimed at a
// new window and leading to another origin: the module that opens addresses on the desktop
// (the link opener) gets them, judged by its own scope, and no pop-up opens. The engine's
// word that the user's input started the navigation and the trusted click that the shell's
// part in the page's process saw on that very link (web_process/link_clicks.cpp) show that
// the user clicked it; a page's script can make neither.

#include "application_interface.hpp"
#include "webview_window.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

// Listens for what the shell's part in the page's process says the user clicked.
void watch_clicked_links(GtkWebviewWindow& window);
// The user pressed a key, a button or touched the view: an earlier click counts no more.
void forget_clicked_link(WebKitWebView* view);
// The module for `address`, when the engine's request for a new window of `window` is such a
// link; nullptr otherwise. Uses up the click noted.
Module* take_clicked_link(const ApplicationInterface& app, const GtkWebviewWindow& window,
                          WebKitNavigationAction* action, const std::string& address);
// Hands `address` to `module`'s external_address_command().
void open_clicked_link(ApplicationInterface& app, const GtkWebviewWindow& window, Module& module,
                       const std::string& address);

} // namespace shell
