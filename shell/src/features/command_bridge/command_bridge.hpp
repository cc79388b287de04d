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

// How a call the shell makes on a page's behalf is judged: by what the access rules grant the
// page, or, for what the user's own click asked (a link handed to the desktop), by the
// module's own scope alone.
enum class Judged { ByAccessRules, ByModuleScope };

// Judges and runs a call made on a page's behalf by the shell itself, as a remote page of
// `window` at its committed address: the engine does not say which frame asked.
void call_for_page(ApplicationInterface& app, const GtkWebviewWindow& window, std::string key,
                   Payload payload, Resolver resolver, Judged judged = Judged::ByAccessRules);

} // namespace shell
