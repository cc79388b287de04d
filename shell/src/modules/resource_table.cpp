/*
 * Keeps resources under numeric ids, each with the name of its owner, so they can be closed singly
 * or all together for one owner. Each method takes the same mutex, so calls may come from several
 * threads.
 */
#include "modules/resource_table.hpp"

namespace shell {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    entries_.emplace(id, Entry{std::move(resource), std::move(owner)});
    return id;
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    // The returned pointer shares ownership, so the resource stays usable for the caller even if
    // its id is closed meanwhile.
    return found == entries_.end() ? nullptr : found->second.resource;
}

bool ResourceTable::close(Id id) {
    // Must stay declared above the lock: locals go in reverse order.
    std::shared_ptr<Resource> closing; // released after the lock, should it own much
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) {
        return false;
    }
    closing = std::move(found->second.resource);
    entries_.erase(found);
    return true;
}

void ResourceTable::close_all_of(std::string_view owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.owner == owner; });
}

std::size_t ResourceTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace shell
