#pragma once
// Tells every place that shows menu entries (window bars, tray icons) that entries changed
// and must be drawn again, or that a page closed a menu's resource, which takes that menu
// off wherever it is shown. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace shell {

class MenuChanges {
  public:
    struct Watcher {
        std::function<void()> changed;
        std::function<void(std::uint64_t rid)> closed;
    };

    void watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }
    void changed() const;
    void closed(std::uint64_t rid) const;

    // For a resource going away: it may go while the resource table is locked, so the
    // watchers hear of it from the main loop, once it is idle.
    static void closed_later(std::weak_ptr<MenuChanges> changes, std::uint64_t rid);

  private:
    std::vector<Watcher> watchers_;
};

} // namespace shell
