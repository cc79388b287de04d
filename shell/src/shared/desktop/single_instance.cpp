#include "desktop/single_instance.hpp"

#include <string>

namespace shell {

namespace {

// A state the first instance's action group carries on the bus, for later starts to read.
constexpr const char* startup_address_action = "start-up-address";

} // namespace

SingleInstance::SingleInstance(std::string_view identifier, const std::string& startup_address) {
    const std::string id(identifier);
    if (!g_application_id_is_valid(id.c_str())) {
        return;
    }
    app_ = adopt(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GError_ptr error;
    if (!g_application_register(G_APPLICATION(app_.get()), nullptr, out(error))) {
        // Another process failing to answer is no reason to refuse the user a window.
        g_warning("running without the single-instance check: %s", error->message);
        app_.reset();
        return;
    }
    if (!g_application_get_is_remote(G_APPLICATION(app_.get()))) {
        if (!startup_address.empty()) {
            GRef<GSimpleAction> offered = adopt(g_simple_action_new_stateful(
                startup_address_action, nullptr, g_variant_new_string(startup_address.c_str())));
            g_simple_action_set_enabled(offered.get(), FALSE); // a state to read, nothing to do
            g_action_map_add_action(G_ACTION_MAP(app_.get()), G_ACTION(offered.get()));
        }
        g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                             auto& instance = *static_cast<SingleInstance*>(self);
                             if (instance.come_forward_) {
                                 instance.come_forward_();
                             }
                         }),
                         this);
        return;
    }
    first_ = false;
    g_application_activate(G_APPLICATION(app_.get()));
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()))) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

std::optional<std::string> SingleInstance::first_startup_address() const {
    if (first_ || !app_) {
        return std::nullopt;
    }
    GVariant_ptr state(
        g_action_group_get_action_state(G_ACTION_GROUP(app_.get()), startup_address_action));
    if (!state || !g_variant_is_of_type(state.get(), G_VARIANT_TYPE_STRING)) {
        return std::nullopt;
    }
    return std::string(g_variant_get_string(state.get(), nullptr));
}

void SingleInstance::on_later_start(std::function<void()> come_forward) {
    come_forward_ = std::move(come_forward);
}

} // namespace shell
