#pragma once
// The menu bar the shell offers ready-made: Edit (Undo, Redo, Cut, Copy, Paste, Select All)
// working on the page, and Window (Minimize, Maximize, Close).

#include "modules/menu_tree.hpp"

#include <memory>

namespace shell {

std::shared_ptr<MenuEntry> make_default_menu();

// Every entry of the tree, the top first, each once.
std::vector<std::shared_ptr<MenuEntry>> all_entries(const std::shared_ptr<MenuEntry>& top);

} // namespace shell
