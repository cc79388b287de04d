#pragma once
// Menu entries from what a page describes:
//   {kind, id?, text?, enabled?, checked?, accelerator?, icon?, predefined?, items?}
// where `items` holds resource ids of existing entries or further descriptions, and `icon`
// the resource id of an image. `predefined` names an action the shell carries out itself
// (menu_roles.hpp); such an item takes its usual id, text and shortcut where none is given.

#include "menus/menu_tree.hpp"
#include "shell/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace shell {

struct MenuLookups {
    // Null when no entry / image is open under the id.
    std::function<std::shared_ptr<MenuEntry>(std::uint64_t rid)> entry;
    std::function<std::shared_ptr<const RgbaImage>(std::uint64_t rid)> image;
};

// Every entry made on the way lands in `made`, the outer one first, so that the caller can
// give each a resource id. Error texts name the field, and the item within `items`.
Result<std::shared_ptr<MenuEntry>> build_menu_entry(const nlohmann::json& description,
                                                    const MenuLookups& lookups,
                                                    std::vector<std::shared_ptr<MenuEntry>>& made);
// One entry (a resource id or a description) or a list of them.
Result<std::vector<std::shared_ptr<MenuEntry>>>
build_menu_entries(const nlohmann::json& items, const MenuLookups& lookups,
                   std::vector<std::shared_ptr<MenuEntry>>& made);

// A resource id as pages send them: a whole number.
std::optional<std::uint64_t> resource_id_of(const nlohmann::json& value);

// The accelerator or icon an entry is given later; null clears it.
Result<void> set_menu_accelerator(MenuEntry& entry, const nlohmann::json& accelerator);
Result<void> set_menu_icon(MenuEntry& entry, const nlohmann::json& icon,
                           const MenuLookups& lookups);

} // namespace shell
