#pragma once
// The menu bar the shell offers ready-made: Edit (Undo, Redo, Cut, Copy, Paste, Select All)
// working on the page, and Window (Minimize, Maximize, Close), built from the predefined
// entries a page may also put in menus of its own.

#include "menus/menu_tree.hpp"

#include <memory>

namespace shell {

std::shared_ptr<MenuEntry> make_default_menu();

// An item that carries out the role, with its usual id, text and shortcut.
std::shared_ptr<MenuEntry> make_predefined_entry(MenuRole role);
// Gives the entry the role, its usual id where it has none, and its usual text and shortcut
// where asked (the page gave none of its own).
void apply_predefined(MenuEntry& entry, MenuRole role, bool with_text, bool with_accelerator);

// Every entry of the tree, the top first, each once.
std::vector<std::shared_ptr<MenuEntry>> all_entries(const std::shared_ptr<MenuEntry>& top);

} // namespace shell
