/*
 * Calls the registered watchers in the order they were added, at once or, for closed_later, from a
 * main loop callback that first checks that the MenuChanges still exists.
 */
#include "core_services/menu_changes.hpp"

#include <glib.h>

namespace shell {

void MenuChanges::changed() const {
    for (const auto& watcher : watchers_) {
        watcher.changed();
    }
}

void MenuChanges::closed(std::uint64_t rid) const {
    for (const auto& watcher : watchers_) {
        watcher.closed(rid);
    }
}

void MenuChanges::closed_later(std::weak_ptr<MenuChanges> changes, std::uint64_t rid) {
    struct Closed {
        std::weak_ptr<MenuChanges> changes;
        std::uint64_t rid;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            // Taken back into a unique_ptr first, so it is freed even when the weak pointer no
            // longer locks.
            const std::unique_ptr<Closed> closed(static_cast<Closed*>(data));
            if (auto alive = closed->changes.lock()) {
                alive->closed(closed->rid);
            }
            return G_SOURCE_REMOVE;
        },
        new Closed{std::move(changes), rid}, nullptr);
}

} // namespace shell
