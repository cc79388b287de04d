/*
 * Keeps shared objects under rising ids, and beside them a count per owner, so that checking the
 * limit need not walk the entries. One mutex guards both maps and the id counter, and they change
 * together under it.
 */
#include "core_services/resource_table.hpp"

namespace shell {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    ++open_per_owner_[owner];
    entries_.emplace(id, Entry{std::move(resource), std::move(owner)});
    return id;
}

// Reserves nothing, and add does not check the limit itself. With 9,999 open, a count of 1 passes
// and 2 is refused.
Result<void> ResourceTable::room_for(std::string_view owner, std::size_t count) const {
    std::lock_guard lock(mutex_);
    const auto found = open_per_owner_.find(owner);
    const std::size_t open = found == open_per_owner_.end() ? 0 : found->second;
    if (open + count > most_resources_per_document) {
        return Error{"too many open resources in this page: at most " +
                     std::to_string(most_resources_per_document) + "; close some first"};
    }
    return {};
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.resource;
}

bool ResourceTable::close(Id id) {
    std::shared_ptr<Resource> closing; // released after the lock, should it own much
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) {
        return false;
    }
    closing = std::move(found->second.resource);
    // Every entry was counted by add, so the owner is found here.
    if (auto count = open_per_owner_.find(found->second.owner); --count->second == 0) {
        open_per_owner_.erase(count);
    }
    entries_.erase(found);
    return true;
}

void ResourceTable::close_all_of(std::string_view owner) {
    std::lock_guard lock(mutex_);
    // Objects held by nobody else are destroyed under the lock here, so their destructors must not
    // call the table.
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.owner == owner; });
    if (auto count = open_per_owner_.find(owner); count != open_per_owner_.end()) {
        open_per_owner_.erase(count);
    }
}

std::size_t ResourceTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace shell
