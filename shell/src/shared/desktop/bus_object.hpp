#pragma once
// An object exported on a bus connection for as long as the value lives. Calls go to the
// owner's `method(name, parameters, invocation)` and property reads to its
// `property(name)`, which returns a floating value or null for a name it does not know.
// An owner whose two are private declares `friend class BusObject;`.

#include "shell/gobject.hpp"
#include "shell/result.hpp"

#include <gio/gio.h>
#include <string>
#include <utility>

namespace shell {

class BusObject {
  public:
    BusObject() = default;
    BusObject(BusObject&& other) noexcept
        : bus_(std::exchange(other.bus_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    BusObject& operator=(BusObject&& other) noexcept {
        if (this != &other) {
            unregister();
            bus_ = std::exchange(other.bus_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~BusObject() { unregister(); }

    // Exports `owner` at `path` with the first interface of `introspection` (parsed once for
    // each owner type). The connection and the owner must outlive the value; `what` names
    // the object in the error.
    template <class Owner>
    static Result<BusObject> export_on(GDBusConnection* bus, const char* path,
                                       const char* introspection, Owner* owner,
                                       const std::string& what) {
        static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable = {
            +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                GVariant* parameters, GDBusMethodInvocation* invocation,
                gpointer self) { static_cast<Owner*>(self)->method(name, parameters, invocation); },
            +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                GError** error, gpointer self) -> GVariant* {
                GVariant* value = static_cast<const Owner*>(self)->property(name);
                if (value == nullptr) {
                    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
                                "no property %s", name);
                }
                return value;
            },
            nullptr,
            {}};
        GError_ptr error;
        const guint id = g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable,
                                                           owner, nullptr, out(error));
        if (id == 0) {
            return Error{"cannot export " + what + " on the session bus: " +
                         std::string(error ? error->message : "unknown error")};
        }
        BusObject object;
        object.bus_ = bus;
        object.id_ = id;
        return object;
    }

  private:
    void unregister() {
        if (id_ != 0) {
            g_dbus_connection_unregister_object(bus_, id_);
            id_ = 0;
        }
    }

    GDBusConnection* bus_ = nullptr;
    guint id_ = 0;
};

} // namespace shell
