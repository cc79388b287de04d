/*
 * Claims the identifier as a GTK application, so that a later start can find the running one,
 * activate it and learn that it is not the first. An invalid identifier or a failed registration
 * leaves app_ empty and first_ as it was.
 */
#include "single_instance.hpp"

#include <string>

namespace shell {

SingleInstance::SingleInstance(std::string_view identifier) {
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
        // The handler looks up come_forward_ at each activation, so the callback may be set after
        // construction.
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
        // The activation is only queued until flushed; a process that exits at once could take it
        // along unsent.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

void SingleInstance::on_later_start(std::function<void()> come_forward) {
    come_forward_ = std::move(come_forward);
}

} // namespace shell
