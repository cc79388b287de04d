#pragma once
// What a page builds its menus from, with no toolkit in it: entries of five kinds, where menus
// and submenus hold others. One entry may sit in several menus at once; every place a menu is
// shown is drawn again from these entries when they change.

#include "images/rgba_image.hpp"
#include "shell/result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class MenuKind { Menu, Submenu, Item, Check, Separator };

std::optional<MenuKind> menu_kind_named(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);
// "an item", "a submenu": for error texts.
std::string menu_kind_with_article(MenuKind kind);

// What an entry of the built-in default menu does besides telling the page.
enum class MenuRole { None, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, Close };

struct MenuEntry {
    MenuKind kind = MenuKind::Item;
    std::uint64_t rid = 0; // its resource id, once it has one
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::string accelerator; // as the page wrote it; empty for none
    std::string toolkit_accelerator;
    std::shared_ptr<const RgbaImage> icon;
    MenuRole role = MenuRole::None;
    std::vector<std::shared_ptr<MenuEntry>> items;
};

bool holds_items(MenuKind kind);
bool has_text(MenuKind kind);        // submenus, items, check items
bool has_accelerator(MenuKind kind); // items, check items

// Puts the entries into the menu at `position` (0 to its length), all or none: only menus and
// submenus hold entries, a menu bar cannot sit inside another menu, and no entry may end up
// inside itself.
Result<void> insert_entries(MenuEntry& menu, const std::vector<std::shared_ptr<MenuEntry>>& entries,
                            std::size_t position);
// Takes the entry out of the menu wherever it sits in it; an error if it is not there.
Result<void> remove_entry(MenuEntry& menu, const MenuEntry& entry);
Result<void> remove_entry_at(MenuEntry& menu, std::size_t position);

// The first entry with that id at any depth below the menu, the menu itself not counted.
std::shared_ptr<MenuEntry> find_entry(const MenuEntry& menu, std::string_view id);

} // namespace shell
