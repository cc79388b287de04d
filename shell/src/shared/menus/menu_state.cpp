#include "menus/menu_state.hpp"

#include "menus/menu_activation.hpp"
#include "menus/menu_render.hpp"
#include "menus/signal_action.hpp"

namespace shell {

MenuState::~MenuState() {
    for (const auto& popup : popups_) {
        gtk_widget_destroy(popup.get());
    }
}

void MenuState::set_window_menu(const std::string& window, std::shared_ptr<MenuEntry> menu,
                                const std::string& owner) {
    window_menus_[window] = Shown{std::move(menu), owner};
    changed();
}

void MenuState::set_app_menu(std::shared_ptr<MenuEntry> menu, const std::string& owner) {
    app_menu_ = Shown{std::move(menu), owner};
    changed();
}

void MenuState::changed() {
    if (!refresh_pending_) {
        refresh_pending_ = true;
        later(&MenuState::refresh);
    }
}

void MenuState::menu_closed(std::uint64_t rid) {
    bool shown = std::erase_if(window_menus_,
                               [&](const auto& each) { return each.second.menu->rid == rid; }) > 0;
    if (app_menu_ && app_menu_->menu->rid == rid) {
        app_menu_.reset();
        shown = true;
    }
    if (shown) {
        changed();
    }
}

void MenuState::document_ended(const std::string& webview) {
    // A menu belongs to the document that made it, as its resource ids do: with the document
    // gone nobody could change the menu or hear its events, so it leaves the windows too.
    std::erase_if(window_menus_, [&](const auto& shown) { return shown.second.owner == webview; });
    if (app_menu_ && app_menu_->owner == webview) {
        app_menu_.reset();
    }
    changed();
}

// Runs the step from the main loop, so that no widget is destroyed while one of its own
// signals (an item's activation, say) is still running.
void MenuState::later(void (MenuState::*step)()) {
    struct Later {
        std::weak_ptr<MenuState> state;
        void (MenuState::*step)();
    };
    auto request = std::make_unique<Later>(Later{weak_from_this(), step});
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Later> request(static_cast<Later*>(data));
            if (auto state = request->state.lock()) {
                ((*state).*(request->step))();
            }
            return G_SOURCE_REMOVE;
        },
        request.release(), nullptr);
}

void MenuState::refresh() {
    refresh_pending_ = false;
    if (app_ == nullptr) {
        return;
    }
    std::map<std::string, std::unique_ptr<WindowMenuBar>> kept;
    for (WebviewWindow* window : app_->webview_windows()) {
        const std::string& label = window->label();
        std::unique_ptr<WindowMenuBar> bar;
        if (auto found = bars_.find(label);
            found != bars_.end() && found->second->serves(*window)) {
            bar = std::move(found->second);
        }
        const auto own = window_menus_.find(label);
        const Shown* shown = own != window_menus_.end() ? &own->second
                             : app_menu_                ? &*app_menu_
                                                        : nullptr;
        if (shown == nullptr) {
            if (bar) {
                bar->clear();
                kept.emplace(label, std::move(bar));
            }
            continue;
        }
        if (!bar) {
            bar = std::make_unique<WindowMenuBar>(*window);
        }
        auto shortcuts = adopt(gtk_accel_group_new());
        const MenuRendering rendering{
            [weak = weak_from_this(), label](const std::shared_ptr<MenuEntry>& entry) {
                if (auto state = weak.lock()) {
                    state->activated(label, entry);
                }
            },
            shortcuts.get()};
        bar->show(render_menu_bar(*shown->menu, rendering), std::move(shortcuts));
        kept.emplace(label, std::move(bar));
    }
    bars_ = std::move(kept);
}

Result<void> MenuState::popup(WebviewWindow& window, const MenuEntry& menu,
                              std::optional<std::pair<double, double>> position) {
    GtkWidget* view = GTK_WIDGET(window.web_view());
    if (!gtk_widget_get_realized(view)) {
        return Error{"window \"" + window.label() + "\" is not on screen"};
    }
    const std::string label = window.label();
    auto shown = render_popup_menu(
        menu, {[weak = weak_from_this(), label](const std::shared_ptr<MenuEntry>& entry) {
                   if (auto state = weak.lock()) {
                       state->activated(label, entry);
                   }
               },
               nullptr});
    GtkMenu* popup = GTK_MENU(shown.get());
    gtk_menu_attach_to_widget(popup, view, nullptr);
    // An item is activated after its menu closes: the menu goes later.
    connect_action(popup, "deactivate", [weak = weak_from_this()] {
        if (auto state = weak.lock()) {
            state->later(&MenuState::sweep_popups);
        }
    });
    // A page's call comes with no input event, which the toolkit needs to place the menu and
    // to take the pointer for it: one is made here, at the pointer or the page's position.
    // Toolkit: GTK 3.24 (seen with 3.24.38): gtk_menu_popup_at_*() take both from the
    // triggering event; this can go once the toolkit places a menu and grabs the pointer
    // without one.
    GtkWidget* top = GTK_WIDGET(window.gtk_window());
    GdkWindow* surface = gtk_widget_get_window(top);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(top)));
    int x = 0;
    int y = 0;
    if (position) {
        const int scale = gtk_widget_get_scale_factor(view);
        gtk_widget_translate_coordinates(view, top, static_cast<int>(position->first / scale),
                                         static_cast<int>(position->second / scale), &x, &y);
    } else {
        gdk_window_get_device_position(surface, pointer, &x, &y, nullptr);
    }
    const std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> trigger(
        gdk_event_new(GDK_BUTTON_PRESS), &gdk_event_free);
    trigger->button.window = GDK_WINDOW(g_object_ref(surface)); // the event's own reference
    trigger->button.time = gtk_get_current_event_time();
    trigger->button.x = x;
    trigger->button.y = y;
    gdk_event_set_device(trigger.get(), pointer);
    const GdkRectangle at{x, y, 1, 1};
    gtk_menu_popup_at_rect(popup, surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger.get());
    popups_.push_back(std::move(shown));
    return {};
}

void MenuState::sweep_popups() {
    std::erase_if(popups_, [](const GRef<GtkWidget>& popup) {
        if (gtk_widget_get_visible(popup.get())) {
            return false;
        }
        gtk_widget_destroy(popup.get());
        return true;
    });
}

void MenuState::activated(const std::string& label, const std::shared_ptr<MenuEntry>& entry) {
    if (app_ != nullptr) {
        activate_menu_entry(*app_, *services_, label, *entry);
    }
}

} // namespace shell
