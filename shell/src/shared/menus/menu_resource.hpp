#pragma once
// A menu entry kept for a page in the resource table. When the page closes it, a menu shown
// from it comes off its window or tray icon.

#include "core_services/menu_changes.hpp"
#include "core_services/resource_table.hpp"
#include "menus/menu_tree.hpp"

#include <memory>

namespace shell {

struct MenuResource final : Resource {
    MenuResource(std::shared_ptr<MenuEntry> held, std::weak_ptr<MenuChanges> changes)
        : entry(std::move(held)), changes_(std::move(changes)) {}
    ~MenuResource() override { MenuChanges::closed_later(changes_, entry->rid); }
    MenuResource(const MenuResource&) = delete;
    MenuResource& operator=(const MenuResource&) = delete;

    std::shared_ptr<MenuEntry> entry;

  private:
    std::weak_ptr<MenuChanges> changes_;
};

} // namespace shell
