#pragma once
// A page's menu on a bus connection, over the desktop's menu protocol for status icons
// (com.canonical.dbusmenu): hosts read its layout and properties, hear of changes, and send
// the user's choice back, which reaches `chosen`.
//
// Debian's libdbusmenu-glib would export this, but only on the process's shared session
// connection; a status icon lives on a connection of its own (tray_item.hpp), where hosts
// look for its menu. So the protocol's few calls are answered here, on that connection.

#include "desktop/bus_object.hpp"
#include "menus/dbusmenu_layout.hpp"
#include "shell/result.hpp"

#include <functional>
#include <gio/gio.h>
#include <memory>
#include <string>

namespace shell {

class DbusMenuExport {
  public:
    using Chosen = std::function<void(const std::shared_ptr<MenuEntry>& entry)>;

    // Exports an empty menu at the path on the connection (which must outlive it).
    static Result<std::unique_ptr<DbusMenuExport>> start(GDBusConnection* bus, std::string path,
                                                         Chosen chosen);
    DbusMenuExport(const DbusMenuExport&) = delete;
    DbusMenuExport& operator=(const DbusMenuExport&) = delete;

    const std::string& path() const { return path_; }
    const std::shared_ptr<MenuEntry>& menu() const { return menu_; }
    void set_chosen(Chosen chosen) { chosen_ = std::move(chosen); }
    // Shows the menu (none: empty), or its entries once more after they changed; hosts are
    // told what differs.
    void show(std::shared_ptr<MenuEntry> menu);

  private:
    DbusMenuExport(GDBusConnection* bus, std::string path, Chosen chosen);

    void method(const gchar* name, GVariant* parameters, GDBusMethodInvocation* invocation);
    GVariant* property(const gchar* name) const; // floating; null for an unknown name
    // False for an unknown node. Choosing an entry that cannot act does nothing.
    bool event(std::int32_t id, const gchar* kind);

    friend class BusObject;

    GDBusConnection* bus_;
    std::string path_;
    Chosen chosen_;
    std::shared_ptr<MenuEntry> menu_;
    DbusMenuLayout layout_;
    BusObject object_;
};

} // namespace shell
