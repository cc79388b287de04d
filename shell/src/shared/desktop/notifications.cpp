/*
 * Shows notices through the session bus's notification service and routes its signals back to each
 * notice's callbacks. Showing first passes through with_capabilities, which connects on first use
 * and queues callers until the service has answered; notify then sends the notice and files its
 * callbacks under the id in the reply. Signals are matched by that id, and those for ids not on
 * file are ignored. Calls that await a reply hold the Core by shared pointer, so it can outlast
 * the notifier, while the signal subscription holds it weakly and does not keep it alive.
 */
#include "desktop/notifications.hpp"

#include "shell/gobject.hpp"

#include <gio/gio.h>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr int reply_timeout_ms = 3000; // a page waits on it: a missing service must not hang it

// GDBus callbacks take one pointer: each call carries what its reply needs on the heap.
template <typename T> gpointer hand_over(T value) {
    return std::make_unique<T>(std::move(value)).release();
}
// Each reply callback takes its data back as its first step, so the value is freed however the
// callback ends.
template <typename T> std::unique_ptr<T> take_back(gpointer data) {
    return std::unique_ptr<T>(static_cast<T*>(data));
}

// Null when the call failed or timed out. The error itself is dropped, as callers only ask whether
// a reply came.
GVariant_ptr finish(GObject* bus, GAsyncResult* result) {
    return GVariant_ptr(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
}

// Expects a tuple whose first child is a string array, which the reply type given to the
// GetCapabilities call guarantees. Only the array of pointers is ours to free: the strings belong
// to the variant, so `capabilities` must live as long as `names` is read.
bool reads_markup(GVariant* reply) {
    GVariant_ptr capabilities(g_variant_get_child_value(reply, 0));
    gsize count = 0;
    std::unique_ptr<const char*, GFree> names(g_variant_get_strv(capabilities.get(), &count));
    for (gsize i = 0; i < count; ++i) {
        if (std::string_view(names.get()[i]) == "body-markup") {
            return true;
        }
    }
    return false;
}

} // namespace

// A main window with an empty title does not count, which leaves the product name in place.
NotifierIdentity notifier_identity(const ApplicationDescription& description) {
    std::string name = description.identity.product_name;
    for (const WindowSettings& window : description.windows) {
        if (window.label == "main" && !window.title.empty()) {
            name = window.title;
            break;
        }
    }
    return {name, description.identity.identifier, description.identity.identifier};
}

// Must be owned by a shared pointer, since its calls and its subscription use shared_from_this and
// weak_from_this.
struct DesktopNotifier::Core : std::enable_shared_from_this<Core> {
    NotifierIdentity identity;
    GRef<GDBusConnection> bus;
    // Set before connecting, so a session without a bus is tried once and not again for each
    // notice.
    bool bus_tried = false;
    guint subscription = 0;
    bool capabilities_known = false;
    bool asking_capabilities = false;
    bool body_markup = false;
    std::vector<std::function<void(bool)>> waiting_for_capabilities;
    // Keyed by the service's id. Notices shown without any callback are not filed.
    std::map<std::uint32_t, Events> events;
    // Tokens arrive in a signal of their own and wait here for the click; they are kept just for
    // ids found in `events`.
    std::map<std::uint32_t, std::string> activation_tokens;

    ~Core() {
        if (bus && subscription != 0) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
    }

    GDBusConnection* connection() {
        if (!bus_tried) {
            bus_tried = true;
            bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
            if (bus) {
                // The signal name is left null, so one subscription hears all the service's
                // signals on this path and signalled sorts them. The weak pointer on the heap
                // belongs to the subscription, whose destroy function deletes it.
                subscription = g_dbus_connection_signal_subscribe(
                    bus.get(), service, service, nullptr, service_path, nullptr,
                    G_DBUS_SIGNAL_FLAGS_NONE, on_signal, new std::weak_ptr<Core>(weak_from_this()),
                    [](gpointer held) { delete static_cast<std::weak_ptr<Core>*>(held); });
            }
        }
        return bus.get();
    }

    // Runs `then` once the capabilities are known (true) or the service did not answer.
    // They are asked once; a service that was not there is asked again next time.
    void with_capabilities(std::function<void(bool)> then) {
        GDBusConnection* session = connection();
        // With no bus, or with the capabilities already known, `then` runs before this function
        // returns; otherwise it runs later from the main loop. Callers must cope with both.
        if (!session) {
            then(false);
            return;
        }
        if (capabilities_known) {
            then(true);
            return;
        }
        waiting_for_capabilities.push_back(std::move(then));
        // The call already on its way will answer this caller too.
        if (asking_capabilities) {
            return;
        }
        asking_capabilities = true;
        g_dbus_connection_call(
            session, service, service_path, service, "GetCapabilities", nullptr,
            G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, reply_timeout_ms, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto core = take_back<std::shared_ptr<Core>>(data);
                GVariant_ptr reply = finish(source, result);
                Core& self = **core;
                // Cleared before the queue runs, so that a callback which asks again after a
                // failure starts a new call rather than waiting for one that has ended.
                self.asking_capabilities = false;
                self.capabilities_known = reply != nullptr;
                if (reply) {
                    self.body_markup = reads_markup(reply.get());
                }
                // The queue is emptied before the walk, because a callback may call
                // with_capabilities and add to it.
                for (auto& then : std::exchange(self.waiting_for_capabilities, {})) {
                    then(reply != nullptr);
                }
            },
            hand_over(shared_from_this()));
    }

    // Call only after with_capabilities has answered true: `bus` is used unchecked, and
    // `body_markup` has its real value only then.
    void notify(const Notice& notice, std::uint32_t replaces, Shown shown, Events on) {
        // A service that reads markup in the body would take a page's text, or a file's
        // name, for markup.
        const GString_ptr body(body_markup ? g_markup_escape_text(notice.body.c_str(), -1)
                                           : g_strdup(notice.body.c_str()));
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        if (notice.clickable) {
            // Actions go as pairs of key and label. The key must stay the one signalled compares
            // with, or clicks are ignored.
            g_variant_builder_add(&actions, "s", "default");
            g_variant_builder_add(&actions, "s", "Open");
        }
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                              g_variant_new_string(identity.desktop_entry.c_str()));
        if (!notice.category.empty()) {
            g_variant_builder_add(&hints, "{sv}", "category",
                                  g_variant_new_string(notice.category.c_str()));
        }
        if (notice.percent) {
            g_variant_builder_add(&hints, "{sv}", "value", g_variant_new_int32(*notice.percent));
        }
        struct Call {
            std::shared_ptr<Core> core;
            Shown shown;
            Events events;
        };
        // Building the tuple uses up both builders, and the call takes over the floating tuple, so
        // neither needs freeing here. The -1 leaves the time on screen to the service.
        g_dbus_connection_call(
            bus.get(), service, service_path, service, "Notify",
            g_variant_new("(susssasa{sv}i)", identity.name.c_str(), replaces, identity.icon.c_str(),
                          notice.summary.c_str(), body.get(), &actions, &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, reply_timeout_ms, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto call = take_back<Call>(data);
                GVariant_ptr reply = finish(source, result);
                std::uint32_t id = 0;
                if (reply) {
                    g_variant_get(reply.get(), "(u)", &id);
                }
                // A failed call leaves the id at 0, which is not filed. Filing comes before
                // `shown` runs, so a `shown` that closes the notice at once also removes its
                // callbacks.
                if (id != 0 && (call->events.clicked || call->events.closed)) {
                    call->core->events.insert_or_assign(id, std::move(call->events));
                }
                if (call->shown) {
                    call->shown(id);
                }
            },
            hand_over(Call{shared_from_this(), std::move(shown), std::move(on)}));
    }

    // Forgetting the callbacks before asking the service means that its NotificationClosed signal
    // finds nothing to run. Without a bus no notice was shown, so there is nothing to send; the
    // reply is not waited for.
    void close(std::uint32_t id) {
        events.erase(id);
        activation_tokens.erase(id);
        if (bus) {
            g_dbus_connection_call(bus.get(), service, service_path, service, "CloseNotification",
                                   g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                   reply_timeout_ms, nullptr, nullptr, nullptr);
        }
    }

    void signalled(std::string_view name, GVariant* parameters) {
        // g_variant_get requires a value that fits its format, so the type is checked before
        // unpacking and signals of another shape are ignored.
        const bool id_and_text = g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"));
        std::uint32_t id = 0;
        if (name == "ActivationToken" && id_and_text) {
            const char* token = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &token);
            if (events.contains(id)) {
                activation_tokens[id] = token;
            }
        } else if (name == "ActionInvoked" && id_and_text) {
            const char* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            auto found = events.find(id);
            if (found == events.end() || std::string_view(action) != "default" ||
                !found->second.clicked) {
                return;
            }
            // The handler may close the notice, and with it what it was found in.
            auto clicked = found->second.clicked;
            clicked(id, activation_tokens[id]);
        } else if (name == "NotificationClosed" &&
                   g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            g_variant_get(parameters, "(uu)", &id, nullptr);
            auto found = events.find(id);
            if (found == events.end()) {
                return;
            }
            // Moved out and erased before the callback runs, so the handler may show or close
            // notices without disturbing an entry still in use.
            Events ended = std::move(found->second);
            events.erase(found);
            activation_tokens.erase(id);
            if (ended.closed) {
                ended.closed(id);
            }
        }
    }

    static void on_signal(GDBusConnection*, const char*, const char*, const char*,
                          const char* signal, GVariant* parameters, gpointer data) {
        // The locked pointer keeps the Core alive through the handlers, even if one of them
        // destroys the notifier.
        if (auto core = static_cast<std::weak_ptr<Core>*>(data)->lock()) {
            core->signalled(signal, parameters);
        }
    }
};

DesktopNotifier::DesktopNotifier(NotifierIdentity identity) : core_(std::make_shared<Core>()) {
    core_->identity = std::move(identity);
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::probe(std::function<void(bool)> answer) {
    core_->with_capabilities(std::move(answer));
}

void DesktopNotifier::show(const Notice& notice, std::uint32_t replaces, Shown shown,
                           Events events) {
    // The answer may come after the caller's notice and this notifier are gone, so the callback
    // holds copies and the Core itself. It moves its captures out, which is sound because
    // with_capabilities runs it once.
    core_->with_capabilities([core = core_, notice, replaces, shown = std::move(shown),
                              events = std::move(events)](bool available) mutable {
        if (!available) {
            if (shown) {
                shown(0);
            }
            return;
        }
        core->notify(notice, replaces, std::move(shown), std::move(events));
    });
}

void DesktopNotifier::close(std::uint32_t id) {
    core_->close(id);
}

} // namespace shell
