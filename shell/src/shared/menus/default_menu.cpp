/*
 * Makes entries for predefined roles, builds the default menu from them, and lists the entries
 * that can be reached from a given one. A role's name, text and shortcut come from
 * predefined_entry, and apply_predefined copies them onto an entry, whether new or supplied by the
 * caller.
 */
#include "menus/default_menu.hpp"

#include "menus/accelerator.hpp"
#include "menus/menu_roles.hpp"

#include <algorithm>

namespace shell {

namespace {

std::shared_ptr<MenuEntry> entry(MenuKind kind, std::string id, std::string text) {
    auto made = std::make_shared<MenuEntry>();
    made->kind = kind;
    made->id = std::move(id);
    made->text = std::move(text);
    return made;
}

std::shared_ptr<MenuEntry> separator() {
    return entry(MenuKind::Separator, {}, {});
}

std::shared_ptr<MenuEntry> submenu(std::string id, std::string text,
                                   std::vector<std::shared_ptr<MenuEntry>> items) {
    auto made = entry(MenuKind::Submenu, std::move(id), std::move(text));
    made->items = std::move(items);
    return made;
}

} // namespace

std::shared_ptr<MenuEntry> make_predefined_entry(MenuRole role) {
    const PredefinedEntry& known = predefined_entry(role);
    auto made = entry(MenuKind::Item, std::string(known.name), std::string(known.text));
    apply_predefined(*made, role, true, true);
    return made;
}

void apply_predefined(MenuEntry& entry, MenuRole role, bool with_text, bool with_accelerator) {
    const PredefinedEntry& known = predefined_entry(role);
    entry.role = role;
    // An id the entry already has is kept; the role's name only fills an empty one.
    if (entry.id.empty()) {
        entry.id = known.name;
    }
    if (with_text) {
        entry.text = known.text;
    }
    if (with_accelerator && !known.accelerator.empty()) {
        // Both forms of the shortcut are set together. If it does not parse, both stay as they
        // were.
        if (auto parsed = parse_accelerator(known.accelerator)) {
            entry.accelerator = known.accelerator;
            entry.toolkit_accelerator = std::move(parsed).value();
        }
    }
}

std::shared_ptr<MenuEntry> make_default_menu() {
    using enum MenuRole;
    const auto item = make_predefined_entry;
    auto bar = entry(MenuKind::Menu, "default", {});
    bar->items = {
        submenu("edit", "Edit",
                {item(Undo), item(Redo), separator(), item(Cut), item(Copy), item(Paste),
                 separator(), item(SelectAll)}),
        submenu("window", "Window", {item(Minimize), item(Maximize), separator(), item(Close)}),
    };
    return bar;
}

// Goes breadth first, with the result doubling as the queue. The search before each push lists a
// shared entry once and also ends the walk if a menu contains itself. top must not be null.
std::vector<std::shared_ptr<MenuEntry>> all_entries(const std::shared_ptr<MenuEntry>& top) {
    std::vector<std::shared_ptr<MenuEntry>> found{top};
    // Counts by index because push_back may move the vector's storage, which would invalidate an
    // iterator.
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& item : found[i]->items) {
            if (std::ranges::find(found, item) == found.end()) {
                found.push_back(item);
            }
        }
    }
    return found;
}

} // namespace shell
