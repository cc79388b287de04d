#pragma once
// What choosing a menu entry does, wherever the menu is shown (a window's bar, a popup, a
// tray icon's menu): a check item toggles, a predefined entry carries out its action in the
// window, and the pages of that window hear of it as
//   "shell://menu" {id, rid, checked?}   `checked` for check items, after the toggle

#include "core_services/core_services.hpp"
#include "menus/menu_tree.hpp"

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view menu_event = "shell://menu";

void activate_menu_entry(Application& app, CoreServices& services, const std::string& window,
                         MenuEntry& entry);

} // namespace shell
