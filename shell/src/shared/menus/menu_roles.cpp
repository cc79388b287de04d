/*
 * Keeps one table of the predefined entries and searches it in two directions: from the name a
 * page writes to the role, and from a role to its name, text and shortcut.
 */
#include "menus/menu_roles.hpp"

#include <algorithm>
#include <array>

namespace shell {

namespace {

using enum MenuRole;

constexpr std::array<PredefinedEntry, 9> predefined_entries = {{
    {Undo, "undo", "Undo", "Ctrl+Z"},
    {Redo, "redo", "Redo", "Ctrl+Shift+Z"},
    {Cut, "cut", "Cut", "Ctrl+X"},
    {Copy, "copy", "Copy", "Ctrl+C"},
    {Paste, "paste", "Paste", "Ctrl+V"},
    {SelectAll, "select_all", "Select All", "Ctrl+A"},
    {Minimize, "minimize", "Minimize", "Ctrl+M"},
    {Maximize, "maximize", "Maximize", ""},
    {Close, "close", "Close Window", "Ctrl+W"},
}};

} // namespace

std::optional<MenuRole> menu_role_named(std::string_view name) {
    const auto* found = std::ranges::find(predefined_entries, name, &PredefinedEntry::name);
    if (found == predefined_entries.end()) {
        return std::nullopt;
    }
    return found->role;
}

// The role must not be None, which has no row in the table. The reference stays valid, as the
// table is static.
const PredefinedEntry& predefined_entry(MenuRole role) {
    return *std::ranges::find(predefined_entries, role, &PredefinedEntry::role);
}

} // namespace shell
