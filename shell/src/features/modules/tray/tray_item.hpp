#pragma once
// One status icon on the session bus: a StatusNotifierItem under a well-known name of its
// own, registered with the desktop's watcher whenever one is (or later comes) on the bus.
// Without a watcher nothing shows it; `registered()` tells whether one took it, and the
// item reports each change of that too. A menu set on it is exported on the item's own
// connection, where hosts look for it.

#include "desktop/bus_object.hpp"
#include "images/rgba_image.hpp"
#include "menus/dbusmenu_export.hpp"
#include "shell/gobject.hpp"
#include "shell/result.hpp"

#include <functional>
#include <gio/gio.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

struct TrayLook {
    std::string title;
    std::string tooltip;
    std::shared_ptr<const RgbaImage> icon; // none: no pixmap
    bool visible = true;
};

class TrayItem {
  public:
    // Called for what the desktop reports: kind ("click", "middle-click", "context-menu",
    // "scroll", and "registered" / "unregistered" as a watcher takes or drops the item)
    // and its details.
    using Activation = std::function<void(const std::string& kind, nlohmann::json details)>;

    // Exports the item and starts watching for a watcher.
    static Result<std::unique_ptr<TrayItem>> start(std::string id, TrayLook look,
                                                   Activation on_activation);
    ~TrayItem();
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;

    const std::string& id() const { return id_; }
    const std::string& bus_name() const { return bus_name_; }
    const TrayLook& look() const { return look_; }
    bool registered() const { return registered_; }

    void set_title(std::string title);
    void set_tooltip(std::string tooltip);
    void set_icon(std::shared_ptr<const RgbaImage> icon);
    void set_visible(bool visible);

    // Null takes the menu off. `chosen` hears the entries the user picks in it.
    Result<void> set_menu(std::shared_ptr<MenuEntry> menu, DbusMenuExport::Chosen chosen);
    // The menu's entries changed: hosts learn what differs.
    void menu_changed();
    // The menu shown, if any.
    std::shared_ptr<MenuEntry> menu() const { return menu_ ? menu_->menu() : nullptr; }
    // Whether a left click opens the menu rather than telling the page (the default).
    void set_menu_on_left_click(bool menu_on_left_click);

  private:
    TrayItem(std::string id, TrayLook look, Activation on_activation);

    GVariant* property(const gchar* name) const; // floating; null for an unknown name
    void method(const gchar* name, GVariant* parameters, GDBusMethodInvocation* invocation);
    void signal(const char* name, GVariant* parameters = nullptr) const;
    void menu_properties_changed() const;
    void register_with_watcher();
    void set_registered(bool registered);

    friend class BusObject;

    std::string id_;
    TrayLook look_;
    Activation on_activation_;
    GRef<GDBusConnection> bus_;
    std::string bus_name_;
    BusObject object_;
    guint owner_ = 0;
    guint watch_ = 0;
    bool name_owned_ = false;
    bool watcher_present_ = false;
    bool registered_ = false;
    GRef<GCancellable> pending_; // the registration in flight, cancelled when the item goes
    std::unique_ptr<DbusMenuExport> menu_;
    bool menu_on_left_click_ = true;
};

} // namespace shell
