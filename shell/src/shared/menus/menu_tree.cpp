/*
 * Edits and searches trees of menu entries, and maps entry kinds to their names and abilities.
 * Every edit first checks that the target may hold entries, then the position or the entries, and
 * touches the list last, so a refused edit leaves the menu as it was. Entries are shared pointers
 * and are told apart by address, not by content.
 */
#include "menus/menu_tree.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

namespace {

// Both lookups read this one table. A new kind needs a row here and a larger count, or
// menu_kind_name falls through to its "item" default.
constexpr std::array<std::pair<MenuKind, std::string_view>, 5> kind_names = {{
    {MenuKind::Menu, "menu"},
    {MenuKind::Submenu, "submenu"},
    {MenuKind::Item, "item"},
    {MenuKind::Check, "check"},
    {MenuKind::Separator, "separator"},
}};

// Goes depth first and compares addresses, so an equal-looking copy does not count. The recursion
// ends only because no entry sits below itself, which insert_entries upholds.
bool contains(const MenuEntry& outer, const MenuEntry& inner) {
    if (&outer == &inner) {
        return true;
    }
    return std::ranges::any_of(outer.items,
                               [&](const auto& item) { return contains(*item, inner); });
}

Result<void> check_container(const MenuEntry& menu) {
    if (!holds_items(menu.kind)) {
        return Error{menu_kind_with_article(menu.kind) +
                     " holds no entries; only menus and submenus do"};
    }
    return {};
}

} // namespace

std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [kind, each] : kind_names) {
        if (each == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [each, name] : kind_names) {
        if (each == kind) {
            return name;
        }
    }
    return "item";
}

std::string menu_kind_with_article(MenuKind kind) {
    const std::string_view name = menu_kind_name(kind);
    return (kind == MenuKind::Item ? "an " : "a ") + std::string(name);
}

bool holds_items(MenuKind kind) {
    return kind == MenuKind::Menu || kind == MenuKind::Submenu;
}

bool has_text(MenuKind kind) {
    return kind == MenuKind::Submenu || kind == MenuKind::Item || kind == MenuKind::Check;
}

bool has_accelerator(MenuKind kind) {
    return kind == MenuKind::Item || kind == MenuKind::Check;
}

Result<void> insert_entries(MenuEntry& menu, const std::vector<std::shared_ptr<MenuEntry>>& entries,
                            std::size_t position) {
    if (auto container = check_container(menu); !container) {
        return container;
    }
    if (position > menu.items.size()) {
        return Error{"position " + std::to_string(position) + " is past the end of a menu of " +
                     std::to_string(menu.items.size()) + " entries"};
    }
    // All entries are checked before the first is inserted, which is what makes it all or none. If
    // menu B already sits in submenu A, putting A into B makes contains(A, B) true and is refused.
    for (const auto& entry : entries) {
        if (entry->kind == MenuKind::Menu) {
            return Error{"a menu cannot sit inside another; put its entries in a submenu"};
        }
        if (contains(*entry, menu)) {
            return Error{"a submenu cannot be put inside itself"};
        }
    }
    // A position equal to the length passes the check above and appends.
    menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), entries.begin(),
                      entries.end());
    return {};
}

Result<void> remove_entry(MenuEntry& menu, const MenuEntry& entry) {
    if (auto container = check_container(menu); !container) {
        return container;
    }
    // Takes out every occurrence if the entry is listed more than once; remove_entry_at takes out
    // just one.
    if (std::erase_if(menu.items, [&](const auto& item) { return item.get() == &entry; }) == 0) {
        return Error{"the entry is not in this menu"};
    }
    return {};
}

Result<void> remove_entry_at(MenuEntry& menu, std::size_t position) {
    if (auto container = check_container(menu); !container) {
        return container;
    }
    if (position >= menu.items.size()) {
        return Error{"no entry at position " + std::to_string(position) + " of a menu of " +
                     std::to_string(menu.items.size()) + " entries"};
    }
    menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(position));
    return {};
}

// Searches an item's own entries before its next sibling, so with duplicate ids a nested match in
// the first item wins over a later top-level one.
std::shared_ptr<MenuEntry> find_entry(const MenuEntry& menu, std::string_view id) {
    for (const auto& item : menu.items) {
        if (item->id == id) {
            return item;
        }
        if (auto found = find_entry(*item, id)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace shell
