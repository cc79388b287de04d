#pragma once
// The native end of the command bridge: calls come as messages of each window's page from the
// shell's part in the web process (src/web_process/); each is judged and handed to its
// handler.

#include "application_interface.hpp"
#include "webview_window.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

// Listens for calls from the window's top-level documents. `app` must outlive the window.
void attach_command_bridge(ApplicationInterface& app,
                           const std::shared_ptr<GtkWebviewWindow>& window);

// Judges and runs a call made on a page's behalf by the shell itself, as a remote page of
// `window` at its committed address: the engine does not say which frame asked.
void call_for_page(ApplicationInterface& app, const GtkWebviewWindow& window, std::string key,
                   Payload payload, Resolver resolver);

} // namespace shell
