/*
 * Builds GTK widgets from a tree of menu entries. Both public functions create an empty shell and
 * give it to finish, which has fill append one widget per entry; item_for calls fill again for
 * submenus, so the recursion follows the tree. Choosing an item leads back through the `activated`
 * callback of the rendering. Nothing here updates a widget after it is built.
 */
#include "menus/menu_render.hpp"

#include "menus/menu_label.hpp"
#include "menus/signal_action.hpp"

#include <algorithm>

namespace shell {

namespace {

constexpr int icon_size = 16;

// Shrinks an image so that its longer side is 16 pixels and keeps the proportions: 64x32 becomes
// 16x8. Smaller images are not enlarged. The lower limit of 1 matters for narrow ones: 200x4 would
// give a height of 4 * 16 / 200 = 0, which is no valid size.
GRef<GdkPixbuf> icon_pixbuf(const RgbaImage& image) {
    auto full = pixbuf_of(image);
    if (!full) {
        return nullptr;
    }
    const auto longest = std::max(image.width, image.height);
    if (longest <= icon_size) {
        return full;
    }
    const auto scaled = [&](std::uint32_t side) {
        return std::max(1, static_cast<int>(side * icon_size / longest));
    };
    return adopt(gdk_pixbuf_scale_simple(full.get(), scaled(image.width), scaled(image.height),
                                         GDK_INTERP_BILINEAR));
}

void fill(GtkMenuShell* shell, const MenuEntry& menu, const MenuRendering& rendering);

GtkWidget* label_for(GtkWidget* item, const MenuEntry& entry, const MenuRendering& rendering) {
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), underscore_mnemonic(entry.text).c_str());
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), item);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    // A key of 0 means no shortcut: it stays so for an empty text, and GTK sets it to 0 when
    // parsing fails.
    guint key = 0;
    GdkModifierType modifiers{};
    if (!entry.toolkit_accelerator.empty()) {
        gtk_accelerator_parse(entry.toolkit_accelerator.c_str(), &key, &modifiers);
    }
    if (key != 0) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
        // The label shows the shortcut in either case. Only with an accel group does pressing the
        // keys activate the item, so a popup just displays them.
        if (rendering.shortcuts != nullptr) {
            gtk_widget_add_accelerator(item, "activate", rendering.shortcuts, key, modifiers,
                                       GTK_ACCEL_VISIBLE);
        }
    }
    if (!entry.icon) {
        return label;
    }
    auto pixbuf = icon_pixbuf(*entry.icon);
    if (!pixbuf) {
        return label;
    }
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_pixbuf(pixbuf.get()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    return row;
}

GtkWidget* item_for(const std::shared_ptr<MenuEntry>& entry, const MenuRendering& rendering) {
    if (entry->kind == MenuKind::Separator) {
        return gtk_separator_menu_item_new();
    }
    GtkWidget* item = nullptr;
    if (entry->kind == MenuKind::Check) {
        item = gtk_check_menu_item_new();
        // Before the handler is connected: setting the state activates the item.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry->checked);
    } else {
        item = gtk_menu_item_new();
    }
    gtk_container_add(GTK_CONTAINER(item), label_for(item, *entry, rendering));
    gtk_widget_set_sensitive(item, entry->enabled);
    if (entry->kind == MenuKind::Submenu) {
        GtkWidget* submenu = gtk_menu_new();
        if (rendering.shortcuts != nullptr) {
            gtk_menu_set_accel_group(GTK_MENU(submenu), rendering.shortcuts);
        }
        fill(GTK_MENU_SHELL(submenu), *entry, rendering);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    } else {
        // The handler holds the entry weakly, so the widget does not keep it alive, and a choice
        // made after the entry is gone does nothing. Submenu items get no handler, since choosing
        // one only opens its menu.
        connect_action(item, "activate",
                       [activated = rendering.activated, weak = std::weak_ptr<MenuEntry>(entry)] {
                           if (auto entry = weak.lock()) {
                               activated(entry);
                           }
                       });
    }
    return item;
}

void fill(GtkMenuShell* shell, const MenuEntry& menu, const MenuRendering& rendering) {
    for (const auto& entry : menu.items) {
        gtk_menu_shell_append(shell, item_for(entry, rendering));
    }
}

GRef<GtkWidget> finish(GtkWidget* shell, const MenuEntry& menu, const MenuRendering& rendering) {
    // A new widget has a floating reference. Sinking it gives the caller an owned one, so the menu
    // lives on without a parent container.
    auto held = GRef<GtkWidget>(GTK_WIDGET(g_object_ref_sink(shell)));
    fill(GTK_MENU_SHELL(shell), menu, rendering);
    gtk_widget_set_sensitive(shell, menu.enabled);
    gtk_widget_show_all(shell);
    return held;
}

} // namespace

GRef<GtkWidget> render_menu_bar(const MenuEntry& menu, const MenuRendering& rendering) {
    return finish(gtk_menu_bar_new(), menu, rendering);
}

GRef<GtkWidget> render_popup_menu(const MenuEntry& menu, const MenuRendering& rendering) {
    return finish(gtk_menu_new(), menu, rendering);
}

} // namespace shell
