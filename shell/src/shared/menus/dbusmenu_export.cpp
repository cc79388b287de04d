/*
 * Serves one menu to hosts on a bus connection: it answers the protocol's calls from a
 * DbusMenuLayout and signals what changed in it. The object is exported with an empty layout
 * first; each later show redraws the layout and then emits the differences. Incoming calls arrive
 * in method, which checks item numbers against the layout before it reads or acts on them. A click
 * goes on through event to the chosen_ callback, if the entry is one that can act.
 */
#include "menus/dbusmenu_export.hpp"

#include <gtk/gtk.h>

namespace shell {

namespace {

constexpr const char* menu_interface = "com.canonical.dbusmenu";
constexpr guint32 protocol_version = 3;

// The argument types here have to agree with the format strings used in method and show; change
// them together.
constexpr const char* introspection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>)xml";

// g_variant_get_strv allocates only the array, while the strings still belong to the variant. So
// just the array is freed, and the strings are copied so that the result can outlive the variant.
std::vector<std::string> strings_of(GVariant* array) {
    const std::unique_ptr<const gchar*, GFree> strings(g_variant_get_strv(array, nullptr));
    std::vector<std::string> copied;
    for (const gchar* const* each = strings.get(); *each != nullptr; ++each) {
        copied.emplace_back(*each);
    }
    return copied;
}

// The pointer leads into the variant's own data and is not freed; the numbers are copied out. An
// empty array gives a count of 0 and so an empty vector.
std::vector<std::int32_t> ids_of(GVariant* array) {
    gsize count = 0;
    const auto* ids =
        static_cast<const gint32*>(g_variant_get_fixed_array(array, &count, sizeof(gint32)));
    return {ids, ids + count};
}

// The result is floating, and the "@ai" it is passed to takes it over.
GVariant* id_array(const std::vector<std::int32_t>& ids) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(),
                                     sizeof(std::int32_t));
}

// Returning an error uses up the invocation, so a caller must leave at once and not answer again.
void unknown_node(GDBusMethodInvocation* invocation, std::int32_t id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "the menu has no item %d", id);
}

} // namespace

DbusMenuExport::DbusMenuExport(GDBusConnection* bus, std::string path, Chosen chosen)
    : bus_(bus), path_(std::move(path)), chosen_(std::move(chosen)) {}

// The menu is on the heap before it is exported because the bus object is given its address, which
// must not change afterwards. If the export fails, the half-made menu is destroyed on return.
Result<std::unique_ptr<DbusMenuExport>> DbusMenuExport::start(GDBusConnection* bus,
                                                              std::string path, Chosen chosen) {
    std::unique_ptr<DbusMenuExport> menu(
        new DbusMenuExport(bus, std::move(path), std::move(chosen)));
    auto object = BusObject::export_on(bus, menu->path_.c_str(), introspection, menu.get(),
                                       "the tray icon's menu");
    if (!object) {
        return Error{object.error()};
    }
    menu->object_ = std::move(object).value();
    return menu;
}

// The same menu may be passed again after its entries were edited, since the layout compares with
// the values it stored and not with the old menu. Keeping menu_ matters: the layout's nodes refer
// to their entries only weakly.
void DbusMenuExport::show(std::shared_ptr<MenuEntry> menu) {
    menu_ = std::move(menu);
    // The layout is brought up to date before any signal goes out, so a host that reads back on
    // hearing one gets the new state and revision.
    const DbusMenuUpdate update = layout_.update(menu_.get());
    if (update.properties_changed()) {
        g_dbus_connection_emit_signal(
            bus_, nullptr, path_.c_str(), menu_interface, "ItemsPropertiesUpdated",
            g_variant_new("(@a(ia{sv})@a(ias))", update.updated.get(), update.removed.get()),
            nullptr);
    }
    if (update.layout_changed) {
        // The parent is 0, the root, so hosts are told to read the whole menu again rather than
        // one branch.
        g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), menu_interface, "LayoutUpdated",
                                      g_variant_new("(ui)", layout_.revision(), 0), nullptr);
    }
}

GVariant* DbusMenuExport::property(const gchar* name) const {
    const std::string_view wanted(name);
    if (wanted == "Version") {
        return g_variant_new_uint32(protocol_version);
    }
    if (wanted == "TextDirection") {
        return g_variant_new_string(gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL ? "rtl"
                                                                                           : "ltr");
    }
    if (wanted == "Status") {
        return g_variant_new_string("normal");
    }
    if (wanted == "IconThemePath") {
        // A length of 0 makes an empty list of paths, which is a valid value, unlike the null that
        // marks an unknown name.
        return g_variant_new_strv(nullptr, 0);
    }
    return nullptr;
}

// The result only says whether the node exists; a known node returns true even when nothing was
// done.
bool DbusMenuExport::event(std::int32_t id, const gchar* kind) {
    const DbusMenuNode* node = layout_.node(id);
    if (node == nullptr) {
        return false;
    }
    if (std::string_view(kind) != "clicked") {
        return true; // hovered, opened, closed: nothing to do
    }
    // The root has no entry, so a click on 0 stops here. The lock also keeps the entry alive
    // during the callback, which may show another menu and so replace the nodes; node must not be
    // used after that call.
    auto entry = node->entry.lock();
    // A host may send a click for a disabled entry or a submenu, so the entry's state is checked
    // here and not left to the host.
    if (entry && entry->enabled &&
        (entry->kind == MenuKind::Item || entry->kind == MenuKind::Check)) {
        chosen_(entry);
    }
    return true;
}

// Each branch answers the invocation once and then leaves. Values made floating by the helpers are
// taken over by the "@" formats of the reply.
void DbusMenuExport::method(const gchar* name, GVariant* parameters,
                            GDBusMethodInvocation* invocation) {
    const std::string_view called(name);
    if (called == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        g_variant_get_child(parameters, 0, "i", &parent);
        g_variant_get_child(parameters, 1, "i", &depth);
        const GVariant_ptr names(g_variant_get_child_value(parameters, 2));
        // Needed before layout_value, which throws for a number it does not know.
        if (layout_.node(parent) == nullptr) {
            return unknown_node(invocation, parent);
        }
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(u@(ia{sv}av))", layout_.revision(),
                          layout_.layout_value(parent, depth, strings_of(names.get()))));
        return;
    }
    if (called == "GetGroupProperties") {
        const GVariant_ptr ids(g_variant_get_child_value(parameters, 0));
        const GVariant_ptr names(g_variant_get_child_value(parameters, 1));
        const auto wanted = strings_of(names.get());
        GVariantBuilder found;
        g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
        // Unknown numbers are skipped, not reported: asking for 1 and 99 when only 1 exists
        // returns one element.
        for (const std::int32_t id : ids_of(ids.get())) {
            if (const DbusMenuNode* node = layout_.node(id)) {
                g_variant_builder_add(&found, "(i@a{sv})", id,
                                      layout_.properties_value(*node, wanted));
            }
        }
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&found)));
        return;
    }
    if (called == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        // "&s" borrows the name from parameters, so it is not freed and is good only while they
        // live.
        g_variant_get(parameters, "(i&s)", &id, &property);
        const DbusMenuNode* node = layout_.node(id);
        if (node == nullptr) {
            return unknown_node(invocation, id);
        }
        // Properties left out as defaults are not found either: asking for "enabled" on an enabled
        // item gets this error.
        const auto found = node->properties.find(property);
        if (found == node->properties.end()) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_INVALID_ARGS,
                                                  "item %d has no property %s", id, property);
            return;
        }
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(v)", found->second.get()));
        return;
    }
    if (called == "Event") {
        gint32 id = 0;
        const gchar* kind = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &kind, nullptr, nullptr);
        // kind points into the parameters, which may go away with the invocation once it is
        // answered, and event runs after that.
        const std::string kept(kind);
        // Checked before the reply because the result of event comes too late to be reported.
        if (layout_.node(id) == nullptr) {
            return unknown_node(invocation, id);
        }
        // Answered first: what the choice sets off may take a while.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        event(id, kept.c_str());
        return;
    }
    if (called == "EventGroup") {
        const GVariant_ptr events(g_variant_get_child_value(parameters, 0));
        std::vector<std::pair<std::int32_t, std::string>> known;
        std::vector<std::int32_t> errors;
        GVariantIter iter;
        gint32 id = 0;
        const gchar* kind = nullptr;
        g_variant_iter_init(&iter, events.get());
        // Nothing needs freeing per round: the number is copied, the string is borrowed and the
        // nulls skip the data and timestamp.
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &kind, nullptr, nullptr)) {
            if (layout_.node(id) == nullptr) {
                errors.push_back(id);
            } else {
                known.emplace_back(id, kind);
            }
        }
        // The call fails only if it names no known item. With 3 known and 99 not, the reply lists
        // 99 and the event for 3 is still handled; an empty list gets an empty reply.
        if (known.empty() && !errors.empty()) {
            return unknown_node(invocation, errors.front());
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", id_array(errors)));
        // An earlier choice may have changed the menu, so event looks each number up again and
        // ignores one that has gone.
        for (const auto& [each, what] : known) {
            event(each, what.c_str());
        }
        return;
    }
    if (called == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(parameters, "(i)", &id);
        if (layout_.node(id) == nullptr) {
            return unknown_node(invocation, id);
        }
        // The layout is always current: pages change it ahead of time, not on opening.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        return;
    }
    // AboutToShowGroup
    const GVariant_ptr ids(g_variant_get_child_value(parameters, 0));
    // Unlike EventGroup, this replies normally even if no number is known. The list of needed
    // updates is empty for the same reason AboutToShow answers false.
    std::vector<std::int32_t> errors;
    for (const std::int32_t id : ids_of(ids.get())) {
        if (layout_.node(id) == nullptr) {
            errors.push_back(id);
        }
    }
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", id_array({}), id_array(errors)));
}

} // namespace shell
