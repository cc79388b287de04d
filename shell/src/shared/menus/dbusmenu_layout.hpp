#pragma once
// A page's menu as the desktop's menu protocol for status icons (com.canonical.dbusmenu)
// carries it: every entry shown is a node with a number of its own (the root is 0), its
// properties and its children. Drawn again after a change, an entry at the same place keeps
// its number, so a host learns only what changed: properties of nodes it knows, or a new
// layout revision when entries came, went or moved.

#include "menus/menu_tree.hpp"
#include "shell/gobject.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace shell {

struct DbusMenuNode {
    std::weak_ptr<MenuEntry> entry; // none for the root
    std::map<std::string, GVariant_ptr> properties;
    std::vector<std::int32_t> children;
};

// What a host must be told after the entries changed.
struct DbusMenuUpdate {
    bool layout_changed = false;
    GVariant_ptr updated; // a(ia{sv}): new or changed properties of nodes still there
    GVariant_ptr removed; // a(ias): properties nodes no longer have
    bool properties_changed() const;
};

class DbusMenuLayout {
  public:
    DbusMenuLayout();

    // Draws the menu (none: an empty root) anew and tells what changed since last time.
    DbusMenuUpdate update(const MenuEntry* menu);

    std::uint32_t revision() const { return revision_; }
    const DbusMenuNode* node(std::int32_t id) const;
    // (ia{sv}av) for GetLayout: `depth` levels of children, -1 for all; only the named
    // properties, or all for none named. Floating.
    GVariant* layout_value(std::int32_t id, int depth, const std::vector<std::string>& names) const;
    // a{sv}, filtered the same way. Floating.
    GVariant* properties_value(const DbusMenuNode& node,
                               const std::vector<std::string>& names) const;

  private:
    // An entry's place: its parent's number, the entry, and which of its copies there.
    using Place = std::tuple<std::int32_t, const MenuEntry*, int>;

    void add_children(std::int32_t parent, const MenuEntry& menu,
                      std::map<std::int32_t, DbusMenuNode>& nodes,
                      std::map<Place, std::int32_t>& places);

    std::map<std::int32_t, DbusMenuNode> nodes_;
    std::map<Place, std::int32_t> places_;
    std::int32_t next_id_ = 1;
    std::uint32_t revision_ = 1;
};

// The properties the protocol shows for an entry, defaults left out.
std::map<std::string, GVariant_ptr> dbusmenu_properties(const MenuEntry& entry);

// "<Control><Shift>h" -> [["Control", "Shift", "h"]]; none for no shortcut. Floating.
GVariant* dbusmenu_shortcut(const std::string& toolkit_accelerator);

} // namespace shell
