/*
 * Turns a tree of menu entries into numbered nodes with ready-made bus values, and works out what
 * differs from the drawing before. update builds new node and place maps through add_children,
 * compares the nodes with the stored ones and only then replaces both. The place map is what lets
 * an entry keep its number from one drawing to the next. Reads by number are served from the
 * stored nodes and do not look at the entries, so edits to a menu show up only after another
 * update.
 */
#include "menus/dbusmenu_layout.hpp"

#include "menus/menu_label.hpp"

#include <algorithm>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace shell {

namespace {

// Sinking makes the floating reference an owned one. Otherwise the first container the value is
// added to would take over the only reference.
GVariant_ptr owned(GVariant* floating) {
    return GVariant_ptr(g_variant_ref_sink(floating));
}

// The protocol carries item icons as PNG files.
GVariant_ptr png_of(const RgbaImage& image) {
    auto pixbuf = pixbuf_of(image);
    if (!pixbuf) {
        return nullptr;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) {
        return nullptr;
    }
    // The bytes take over the buffer, so it is not freed here.
    GBytes_ptr png(g_bytes_new_take(buffer, size));
    return owned(g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, png.get(), TRUE));
}

bool wanted(const std::vector<std::string>& names, const std::string& name) {
    return names.empty() || std::ranges::find(names, name) != names.end();
}

} // namespace

// Null arrays, as in an update that was never filled in, count as no change.
bool DbusMenuUpdate::properties_changed() const {
    return (updated && g_variant_n_children(updated.get()) > 0) ||
           (removed && g_variant_n_children(removed.get()) > 0);
}

// In "<Control><Shift>h" the first ">" is at 8, so the 7 characters from 1 give "Control" and
// "<Shift>h" is left; the next round leaves "h", the key.
GVariant* dbusmenu_shortcut(const std::string& toolkit_accelerator) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    std::string_view rest = toolkit_accelerator;
    while (rest.starts_with('<')) {
        const auto close = rest.find('>');
        if (close == std::string_view::npos) {
            break;
        }
        g_variant_builder_add(&keys, "s", std::string(rest.substr(1, close - 1)).c_str());
        rest.remove_prefix(close + 1);
    }
    if (rest.empty()) {
        // A builder that is not ended has to be cleared, or what it gathered leaks.
        g_variant_builder_clear(&keys);
        return nullptr;
    }
    g_variant_builder_add(&keys, "s", std::string(rest).c_str());
    GVariant* one = g_variant_builder_end(&keys);
    // The protocol wants a list of key combinations, each a list of strings, so the one
    // combination is wrapped in an outer array.
    return g_variant_new_array(G_VARIANT_TYPE("as"), &one, 1);
}

std::map<std::string, GVariant_ptr> dbusmenu_properties(const MenuEntry& entry) {
    std::map<std::string, GVariant_ptr> properties;
    if (entry.kind == MenuKind::Separator) {
        properties["type"] = owned(g_variant_new_string("separator"));
        return properties;
    }
    if (has_text(entry.kind)) {
        properties["label"] = owned(g_variant_new_string(underscore_mnemonic(entry.text).c_str()));
    }
    // Only the disabled state is written. Enabling an entry again makes the property vanish, which
    // update reports as removed.
    if (!entry.enabled) {
        properties["enabled"] = owned(g_variant_new_boolean(FALSE));
    }
    if (entry.kind == MenuKind::Check) {
        properties["toggle-type"] = owned(g_variant_new_string("checkmark"));
        properties["toggle-state"] = owned(g_variant_new_int32(entry.checked ? 1 : 0));
    }
    if (holds_items(entry.kind)) {
        properties["children-display"] = owned(g_variant_new_string("submenu"));
    }
    if (entry.icon) {
        // An icon that cannot be encoded is left out and the entry is shown without it.
        if (auto png = png_of(*entry.icon)) {
            properties["icon-data"] = std::move(png);
        }
    }
    if (!entry.toolkit_accelerator.empty()) {
        if (GVariant* shortcut = dbusmenu_shortcut(entry.toolkit_accelerator)) {
            properties["shortcut"] = owned(shortcut);
        }
    }
    return properties;
}

DbusMenuLayout::DbusMenuLayout() {
    // Creates the root, so number 0 can be read before a menu is shown. This first drawing leaves
    // the revision at 1, as there are no earlier nodes.
    update(nullptr);
}

// Works depth first, and a submenu's number is the parent in the places of its items. The menu
// must not contain itself, or the recursion would not end.
void DbusMenuLayout::add_children(std::int32_t parent, const MenuEntry& menu,
                                  std::map<std::int32_t, DbusMenuNode>& nodes,
                                  std::map<Place, std::int32_t>& places) {
    // Tells repeated entries apart: one entry listed twice under the root has the places (0,
    // entry, 0) and (0, entry, 1), and so two numbers.
    std::map<const MenuEntry*, int> copies;
    for (const auto& item : menu.items) {
        const Place place{parent, item.get(), copies[item.get()]++};
        const auto known = places_.find(place);
        // Looks in the places of the last drawing. If A and B are 1 and 2 and C is put between
        // them, the children become 1, 3, 2. An entry moved to another parent gets a new number.
        const std::int32_t id = known != places_.end() ? known->second : next_id_++;
        places[place] = id;
        nodes[parent].children.push_back(id);
        DbusMenuNode& node = nodes[id];
        node.entry = item;
        node.properties = dbusmenu_properties(*item);
        add_children(id, *item, nodes, places);
    }
}

DbusMenuUpdate DbusMenuLayout::update(const MenuEntry* menu) {
    std::map<std::int32_t, DbusMenuNode> nodes;
    std::map<Place, std::int32_t> places;
    nodes[0].properties["children-display"] = owned(g_variant_new_string("submenu"));
    if (menu != nullptr) {
        add_children(0, *menu, nodes, places);
    }

    DbusMenuUpdate update;
    // Only numbers and the order of children count here; swapping two items turns 1, 2 into 2, 1
    // and is a layout change, while a new label is not.
    update.layout_changed =
        nodes.size() != nodes_.size() ||
        !std::ranges::equal(nodes, nodes_, [](const auto& now, const auto& before) {
            return now.first == before.first && now.second.children == before.second.children;
        });
    GVariantBuilder updated;
    GVariantBuilder removed;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
    for (const auto& [id, node] : nodes) {
        const auto before = nodes_.find(id);
        if (before == nodes_.end()) {
            continue; // a new node: the host reads it with the new layout
        }
        GVariantBuilder changed;
        GVariantBuilder gone;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_init(&gone, G_VARIANT_TYPE("as"));
        bool any_changed = false;
        bool any_gone = false;
        for (const auto& [name, value] : node.properties) {
            const auto old = before->second.properties.find(name);
            // Each drawing makes new values, so they are compared by content and not by pointer.
            if (old == before->second.properties.end() ||
                !g_variant_equal(old->second.get(), value.get())) {
                g_variant_builder_add(&changed, "{sv}", name.c_str(), value.get());
                any_changed = true;
            }
        }
        // The loop above sees only present names, so lost ones are found by going through the old
        // properties.
        for (const auto& [name, value] : before->second.properties) {
            if (!node.properties.contains(name)) {
                g_variant_builder_add(&gone, "s", name.c_str());
                any_gone = true;
            }
        }
        if (any_changed) {
            g_variant_builder_add(&updated, "(i@a{sv})", id, g_variant_builder_end(&changed));
        } else {
            g_variant_builder_clear(&changed);
        }
        if (any_gone) {
            g_variant_builder_add(&removed, "(i@as)", id, g_variant_builder_end(&gone));
        } else {
            g_variant_builder_clear(&gone);
        }
    }
    update.updated = owned(g_variant_builder_end(&updated));
    update.removed = owned(g_variant_builder_end(&removed));
    // Raised before show reads it for the signal; a change of properties alone leaves it as it
    // was.
    if (update.layout_changed && !nodes_.empty()) {
        ++revision_;
    }
    // Replaced last, since the comparison needs the old nodes. Pointers obtained from node before
    // this are no longer valid.
    nodes_ = std::move(nodes);
    places_ = std::move(places);
    return update;
}

const DbusMenuNode* DbusMenuLayout::node(std::int32_t id) const {
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

GVariant* DbusMenuLayout::properties_value(const DbusMenuNode& node,
                                           const std::vector<std::string>& names) const {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : node.properties) {
        if (wanted(names, name)) {
            g_variant_builder_add(&properties, "{sv}", name.c_str(), value.get());
        }
    }
    return g_variant_builder_end(&properties);
}

// The number must be known, since at throws otherwise.
GVariant* DbusMenuLayout::layout_value(std::int32_t id, int depth,
                                       const std::vector<std::string>& names) const {
    const DbusMenuNode& here = nodes_.at(id);
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Depth counts down to 0: with 1 the children are included but their own lists are empty. A
    // negative depth moves away from 0, so -1 reaches every level.
    if (depth != 0) {
        for (const std::int32_t child : here.children) {
            g_variant_builder_add(&children, "v", layout_value(child, depth - 1, names));
        }
    }
    return g_variant_new("(i@a{sv}@av)", id, properties_value(here, names),
                         g_variant_builder_end(&children));
}

} // namespace shell
