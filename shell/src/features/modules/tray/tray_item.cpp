/*
 * Shows one tray icon over D-Bus as a StatusNotifierItem and turns the host's calls into events
 * for on_activation_. start opens a connection, exports the object, claims a bus name and looks
 * out for the watcher; registration waits until both the name and the watcher are there. Property
 * reads are answered from the stored look, and the look's setters change it first and then signal,
 * so that a host reading again finds the new value. The bus callbacks hold a plain pointer to the
 * item, so the destructor has to detach them.
 */
#include "modules/tray/tray_item.hpp"

#include "modules/tray/tray_properties.hpp"

#include <atomic>
#include <unistd.h>

namespace shell {

namespace {

constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
// No menu is exported for the item: the path hosts take for "none".
constexpr const char* no_menu_path = "/NO_DBUSMENU";
constexpr const char* menu_path = "/MenuBar";

// Names and types here must agree with what property() returns. A property added here needs a
// branch there too, since an unknown name yields nullptr.
constexpr const char* introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The process id keeps names apart between processes and the counter within one: process 4242 gets
// "org.kde.StatusNotifierItem-4242-1", then "-2". The atomic counter gives no number out twice,
// even across threads.
std::string next_bus_name() {
    static std::atomic<unsigned> count{0};
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

const char* status_of(bool visible) {
    return visible ? "Active" : "Passive";
}

} // namespace

TrayItem::TrayItem(std::string id, TrayLook look, Activation on_activation)
    : id_(std::move(id)), look_(std::move(look)), on_activation_(std::move(on_activation)),
      bus_name_(next_bus_name()), pending_(adopt(g_cancellable_new())) {}

// An early return destroys the half-built item, which is why the destructor tests watch_, owner_
// and bus_ before releasing them. The returned item may not be registered yet: that comes later,
// through callbacks on the main loop.
Result<std::unique_ptr<TrayItem>> TrayItem::start(std::string id, TrayLook look,
                                                  Activation on_activation) {
    std::unique_ptr<TrayItem> item(
        new TrayItem(std::move(id), std::move(look), std::move(on_activation)));
    GError_ptr error;
    // A connection of its own: every item sits at the same object path, which one
    // connection can export only once.
    GString_ptr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
    if (address) {
        // The message bus flag makes GIO say hello to the bus and obtain a unique name, without
        // which the connection could not own a name or call the watcher.
        item->bus_ = adopt(g_dbus_connection_new_for_address_sync(
            address.get(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, out(error)));
    }
    // Covers both failures: without an address no connection is tried, bus_ stays empty and error
    // still holds the reason from the address lookup.
    if (!item->bus_) {
        return Error{"no session bus to show a tray icon on: " +
                     std::string(error ? error->message : "unknown error")};
    }
    // Exported before the name is claimed, so whoever sees the name appear finds the object
    // already in place.
    auto object = BusObject::export_on(item->bus_.get(), item_path, introspection, item.get(),
                                       "the tray icon");
    if (!object) {
        return Error{object.error()};
    }
    item->object_ = std::move(object).value();
    // With DO_NOT_QUEUE a name that is already taken fails at once, through the second callback,
    // instead of waiting for its owner to leave. item.get() stays valid after the return, because
    // moving the unique_ptr does not move the object.
    item->owner_ = g_bus_own_name_on_connection(
        item->bus_.get(), item->bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        +[](GDBusConnection*, const gchar*, gpointer self) {
            auto* tray = static_cast<TrayItem*>(self);
            tray->name_owned_ = true;
            tray->register_with_watcher();
        },
        +[](GDBusConnection*, const gchar*, gpointer self) {
            auto* tray = static_cast<TrayItem*>(self);
            tray->name_owned_ = false;
            tray->set_registered(false);
        },
        item.get(), nullptr);
    // The watcher may start after the item or restart during its life. Its appearance leads to a
    // new registration each time, and its loss is reported as "unregistered".
    item->watch_ = g_bus_watch_name_on_connection(
        item->bus_.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            auto* tray = static_cast<TrayItem*>(self);
            tray->watcher_present_ = true;
            tray->register_with_watcher();
        },
        +[](GDBusConnection*, const gchar*, gpointer self) {
            auto* tray = static_cast<TrayItem*>(self);
            tray->watcher_present_ = false;
            tray->set_registered(false);
        },
        item.get(), nullptr);
    return item;
}

TrayItem::~TrayItem() {
    // Cancelling does not stop the reply callback from running later; it makes the callback end
    // with a cancelled error before it touches the item, which is gone by then.
    g_cancellable_cancel(pending_.get());
    menu_.reset(); // off the connection before it closes
    if (watch_ != 0) {
        g_bus_unwatch_name(watch_);
    }
    if (owner_ != 0) {
        g_bus_unown_name(owner_); // the watcher sees the name go and drops the icon
    }
    // Takes the object off the connection while bus_ is still held.
    object_ = {};
    if (bus_) {
        // Closes asynchronously with no callback, so destruction does not wait for the bus.
        g_dbus_connection_close(bus_.get(), nullptr, nullptr, nullptr);
    }
}

void TrayItem::register_with_watcher() {
    // The name and the watcher can turn up in either order. The first callback stops here and the
    // second one sends the registration.
    if (!name_owned_ || !watcher_present_) {
        return;
    }
    // Replies arrive on the main loop; a cancelled one no longer looks at the item.
    g_dbus_connection_call(
        bus_.get(), watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
        g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        pending_.get(),
        +[](GObject* source, GAsyncResult* result, gpointer self) {
            GError_ptr error;
            GVariant_ptr reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
            if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                return;
            }
            auto* tray = static_cast<TrayItem*>(self);
            if (reply) {
                tray->set_registered(true);
            } else {
                // A refusal leaves registered_ as it was, and nothing is sent again until one of
                // the two name callbacks runs once more.
                g_warning("the tray icon watcher refused %s: %s", tray->bus_name_.c_str(),
                          error->message);
            }
        },
        this);
}

// Builds the value for one property read from the current state; nothing is cached, so a setter
// only has to store its value. The g_variant_new values are floating, while the pixmap and tooltip
// values carry a full reference.
GVariant* TrayItem::property(const gchar* name) const {
    const std::string_view wanted(name);
    const RgbaImage* icon = look_.icon.get();
    if (wanted == "Category") {
        return g_variant_new_string("ApplicationStatus");
    }
    if (wanted == "Id") {
        return g_variant_new_string(id_.c_str());
    }
    if (wanted == "Title") {
        return g_variant_new_string(look_.title.c_str());
    }
    if (wanted == "Status") {
        return g_variant_new_string(status_of(look_.visible));
    }
    if (wanted == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (wanted == "IconName" || wanted == "OverlayIconName" || wanted == "AttentionIconName" ||
        wanted == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (wanted == "IconPixmap") {
        // The temporary holder drops its reference at the end of the statement, so another is
        // taken for the caller.
        return g_variant_ref(icon_pixmaps(icon).get());
    }
    if (wanted == "OverlayIconPixmap" || wanted == "AttentionIconPixmap") {
        return g_variant_ref(icon_pixmaps(nullptr).get());
    }
    if (wanted == "ToolTip") {
        return g_variant_ref(tooltip_value(icon, look_.title, look_.tooltip).get());
    }
    if (wanted == "ItemIsMenu") {
        // Without a menu a left click must reach the page.
        return g_variant_new_boolean(menu_ && menu_on_left_click_);
    }
    if (wanted == "Menu") {
        return g_variant_new_object_path(menu_ ? menu_->path().c_str() : no_menu_path);
    }
    return nullptr;
}

void TrayItem::method(const gchar* name, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const std::string_view called(name);
    if (called == "Scroll") {
        gint32 delta = 0;
        const gchar* orientation = "";
        // "&s" lends a pointer into parameters, so the text is copied into details before the
        // reply gives the invocation up.
        g_variant_get(parameters, "(i&s)", &delta, &orientation);
        nlohmann::json details = {{"delta", delta}, {"orientation", orientation}};
        g_dbus_method_invocation_return_value(invocation, nullptr);
        on_activation_("scroll", std::move(details));
        return;
    }
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // The reply goes out before on_activation_ runs, so the host does not wait for the handler. It
    // also consumes the invocation, which must not be used afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // ContextMenu is what remains once the other three names are ruled out, so a further method in
    // the introspection needs its own branch. Activate at 10, 20 becomes "click" with x 10 and y
    // 20.
    const char* kind = called == "Activate"            ? "click"
                       : called == "SecondaryActivate" ? "middle-click"
                                                       : "context-menu";
    on_activation_(kind, {{"x", x}, {"y", y}});
}

// The null destination makes the signal a broadcast. A floating parameters value is taken over by
// the call, so callers do not release it.
void TrayItem::signal(const char* name, GVariant* parameters) const {
    g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, item_interface, name, parameters,
                                  nullptr);
}

// Reports changes only: when the name is lost and the watcher vanishes as well, the handler hears
// "unregistered" once.
void TrayItem::set_registered(bool registered) {
    if (registered != registered_) {
        registered_ = registered;
        on_activation_(registered ? "registered" : "unregistered", nlohmann::json::object());
    }
}

void TrayItem::set_title(std::string title) {
    look_.title = std::move(title);
    signal("NewTitle");
    signal("NewToolTip"); // the tooltip's title line is the title
}

void TrayItem::set_tooltip(std::string tooltip) {
    look_.tooltip = std::move(tooltip);
    signal("NewToolTip");
}

void TrayItem::set_icon(std::shared_ptr<const RgbaImage> icon) {
    look_.icon = std::move(icon);
    signal("NewIcon");
    // The tooltip value contains the icon as well, so it is out of date too.
    signal("NewToolTip");
}

// Hiding only switches the status to "Passive"; the item stays exported and registered.
void TrayItem::set_visible(bool visible) {
    look_.visible = visible;
    signal("NewStatus", g_variant_new("(s)", status_of(visible)));
}

// The item's properties change without a signal of the item's own for these two; hosts that
// listen for property changes still learn of them.
void TrayItem::menu_properties_changed() const {
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    for (const char* name : {"Menu", "ItemIsMenu"}) {
        // property() returns floating values for these two names, and the builder takes them over.
        // A name whose value comes with a full reference would have to be released here.
        g_variant_builder_add(&changed, "{sv}", name, property(name));
    }
    // The new values travel with the signal, so the list of invalidated names at its end is empty.
    g_dbus_connection_emit_signal(
        bus_.get(), nullptr, item_path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(s@a{sv}@as)", item_interface, g_variant_builder_end(&changed),
                      g_variant_new_strv(nullptr, 0)),
        nullptr);
}

// A null menu takes the export down, a first menu creates it, and a later one reuses it. If the
// export fails, menu_ stays empty and the Menu property goes on answering no_menu_path.
Result<void> TrayItem::set_menu(std::shared_ptr<MenuEntry> menu, DbusMenuExport::Chosen chosen) {
    if (!menu) {
        if (menu_) {
            menu_->show(nullptr); // hosts showing it now empty it
            menu_.reset();
            menu_properties_changed();
        }
        return {};
    }
    if (!menu_) {
        auto exported = DbusMenuExport::start(bus_.get(), menu_path, std::move(chosen));
        if (!exported) {
            return Error{exported.error()};
        }
        menu_ = std::move(exported).value();
        // Filled before the change is announced, so a host that follows the new path finds the
        // entries.
        menu_->show(std::move(menu));
        menu_properties_changed();
        return {};
    }
    // The handler is replaced first, so a choice from the new menu does not reach the old one. The
    // path and ItemIsMenu stay the same here, hence no property signal.
    menu_->set_chosen(std::move(chosen));
    menu_->show(std::move(menu));
    return {};
}

// Shows the same menu object again, for entries that were altered in place; without an export it
// does nothing.
void TrayItem::menu_changed() {
    if (menu_) {
        menu_->show(menu_->menu());
    }
}

// The setting is kept even while there is no menu. ItemIsMenu then stays false, and set_menu
// announces the combined value once a menu is exported.
void TrayItem::set_menu_on_left_click(bool menu_on_left_click) {
    if (menu_on_left_click != menu_on_left_click_) {
        menu_on_left_click_ = menu_on_left_click;
        menu_properties_changed();
    }
}

} // namespace shell
