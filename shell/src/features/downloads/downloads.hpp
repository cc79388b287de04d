#pragma once
// Downloads of the pages in the shell's windows: saved into the user's download folder
// under a safe name, written under a partial name and renamed when complete, never opened
// or made executable; what the engine cannot show is saved the same way. A download that no
// click of the user started, and every one after the first that one click started, is asked
// about first; progress and outcome are shown as a desktop notification.

#include "application_interface.hpp"
#include "webview_window.hpp"

namespace shell {

// Call for each window the shell makes, with the view of the page that opened it if any;
// `app` must outlive it.
void watch_downloads(ApplicationInterface& app, GtkWebviewWindow& window, WebKitWebView* opener);

} // namespace shell
