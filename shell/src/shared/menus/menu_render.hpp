#pragma once
// Draws menu entries as toolkit widgets: a menu bar for a window, or a menu that pops up.
// The widgets are a picture of the entries at the time; they are drawn again after a change.

#include "menus/menu_tree.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <memory>

namespace shell {

struct MenuRendering {
    std::function<void(const std::shared_ptr<MenuEntry>&)> activated;
    // Set for a window's menu bar: the shortcuts then work while the window has focus.
    GtkAccelGroup* shortcuts = nullptr;
};

GRef<GtkWidget> render_menu_bar(const MenuEntry& menu, const MenuRendering& rendering);
GRef<GtkWidget> render_popup_menu(const MenuEntry& menu, const MenuRendering& rendering);

} // namespace shell
