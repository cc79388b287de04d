#pragma once
// Connects a signal whose handler takes only the instance to a function the closure owns.

#include <functional>
#include <glib-object.h>
#include <memory>

namespace shell {

inline gulong connect_action(gpointer instance, const char* signal, std::function<void()> action) {
    using Action = std::function<void()>;
    auto held = std::make_unique<Action>(std::move(action));
    return g_signal_connect_data(
        instance, signal,
        G_CALLBACK(+[](gpointer, gpointer data) { (*static_cast<Action*>(data))(); }),
        held.release(), +[](gpointer data, GClosure*) { delete static_cast<Action*>(data); },
        GConnectFlags{});
}

} // namespace shell
