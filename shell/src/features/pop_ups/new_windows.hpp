#pragma once
// Windows that pages open for themselves: window.open(), and links and forms aimed at a new
// window. Each shares its opener's page process, so window.opener and postMessage work; it
// is never labelled like a window of the description, so the access rules grant it nothing;
// window.close() closes it, and it closes with its opener. They open by browsers' rule
// (pop_up_rule.hpp): one for each press of the user's, a bounded number for each opener.

#include "application_interface.hpp"
#include "pop_ups/pop_up_rule.hpp"
#include "webview_window.hpp"

#include <string>

namespace shell {

// `app` and `rule` must outlive the window.
void allow_new_windows(ApplicationInterface& app, PopUpRule& rule, GtkWebviewWindow& window);

// Opens `address` in a new pop-up of `opener`, for a link the user asked to open in a new
// window, as far as the rule allows one for the user's press.
void open_link_in_pop_up(ApplicationInterface& app, PopUpRule& rule, GtkWebviewWindow& opener,
                         const std::string& address);

// Whether the engine shows such an address itself; any other scheme (mailto:, tel:, ...)
// belongs to the desktop.
bool engine_shows(const std::string& address);

} // namespace shell
