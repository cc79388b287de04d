#pragma once
// The native end of the command bridge: one script message handler per window, in a
// script world of its own, that judges each call and hands it to its handler.

#include "application_interface.hpp"
#include "bridge_world.hpp"
#include "webview_window.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

inline constexpr const char* bridge_handler = "__shell_bridge";
// The bridge world's name for its document's token (see bridge_sender.hpp).
inline constexpr const char* bridge_token = "__shellBridgeToken";

// The bridge's page side, which runs in `bridge_world` of every top-level document.
std::string bridge_page_script();

// Listens for calls from the window's top-level documents. `app` must outlive the window.
void attach_command_bridge(ApplicationInterface& app,
                           const std::shared_ptr<GtkWebviewWindow>& window);

// Judges and runs a call made on a page's behalf by the shell itself, as a remote page of
// `window` at its committed address: the engine does not say which frame asked.
void call_for_page(ApplicationInterface& app, const GtkWebviewWindow& window, std::string key,
                   Payload payload, Resolver resolver);

} // namespace shell
