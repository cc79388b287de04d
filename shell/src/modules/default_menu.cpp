/*
 * Builds a ready-made menu bar as a tree of shared entries, and flattens any such tree into a
 * list. The small helpers each make one kind of node, with entry as the base of the others, so
 * defaults and accelerator parsing sit in one place.
 */
#include "modules/default_menu.hpp"

#include "modules/accelerator.hpp"

#include <algorithm>

namespace shell {

namespace {

std::shared_ptr<MenuEntry> entry(MenuKind kind, std::string id, std::string text,
                                 MenuRole role = MenuRole::None, std::string accelerator = {}) {
    auto made = std::make_shared<MenuEntry>();
    made->kind = kind;
    made->id = std::move(id);
    made->text = std::move(text);
    made->role = role;
    // An accelerator that does not parse is dropped and the entry is still made, without a
    // shortcut. The page's spelling and the toolkit's are set together or not at all. Parsing
    // comes first because the text is moved from afterwards.
    if (!accelerator.empty()) {
        auto parsed = parse_accelerator(accelerator);
        if (parsed) {
            made->accelerator = std::move(accelerator);
            made->toolkit_accelerator = std::move(parsed).value();
        }
    }
    return made;
}

// Separators have an empty id, so an id alone does not tell them apart; each call makes a distinct
// object.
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

std::shared_ptr<MenuEntry> make_default_menu() {
    using enum MenuRole;
    const MenuKind item = MenuKind::Item;
    auto bar = entry(MenuKind::Menu, "default", {});
    bar->items = {
        submenu("edit", "Edit",
                {entry(item, "undo", "Undo", Undo, "Ctrl+Z"),
                 entry(item, "redo", "Redo", Redo, "Ctrl+Shift+Z"), separator(),
                 entry(item, "cut", "Cut", Cut, "Ctrl+X"),
                 entry(item, "copy", "Copy", Copy, "Ctrl+C"),
                 entry(item, "paste", "Paste", Paste, "Ctrl+V"), separator(),
                 entry(item, "select_all", "Select All", SelectAll, "Ctrl+A")}),
        submenu("window", "Window",
                {entry(item, "minimize", "Minimize", Minimize, "Ctrl+M"),
                 entry(item, "maximize", "Maximize", Maximize), separator(),
                 entry(item, "close", "Close Window", Close, "Ctrl+W")}),
    };
    return bar;
}

// Walks level by level, with the list serving as its own queue. For the default menu that gives
// the bar, Edit and Window, then Edit's eight entries and Window's four, 15 in all. The top must
// not be null, since its items are read.
std::vector<std::shared_ptr<MenuEntry>> all_entries(const std::shared_ptr<MenuEntry>& top) {
    std::vector<std::shared_ptr<MenuEntry>> found{top};
    // An index is used because push_back may move the list's storage, which would break an
    // iterator over it.
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& item : found[i]->items) {
            // Compares pointers, not ids: an entry reached by two paths is listed once, and a
            // cycle still ends.
            if (std::ranges::find(found, item) == found.end()) {
                found.push_back(item);
            }
        }
    }
    return found;
}

} // namespace shell
