#pragma once
// Objects the native side keeps for pages between calls, known to them by number. Shared by
// the core modules of one application; each object belongs to the document that made it and
// goes when that document does, so a page that never closes what it made leaks nothing past
// its own life.

#include "shell/result.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace shell {

class Resource {
  public:
    virtual ~Resource() = default;
};

// A runaway page could otherwise exhaust the process with menus, pictures or tray icons it
// never closes: past this many open objects in one document, new ones are refused.
inline constexpr std::size_t most_resources_per_document = 10'000;

class ResourceTable {
  public:
    using Id = std::uint64_t;

    // Whether `owner` may open `count` more objects; asked before making them.
    Result<void> room_for(std::string_view owner, std::size_t count = 1) const;

    // Ids count up from 1 and are never handed out twice.
    Id add(std::shared_ptr<Resource> resource, std::string owner);
    // Null when nothing is open under the id.
    std::shared_ptr<Resource> find(Id id) const;
    // Null also when the object is of another kind.
    template <typename T> std::shared_ptr<T> find_as(Id id) const {
        return std::dynamic_pointer_cast<T>(find(id));
    }
    // False when nothing was open under the id.
    bool close(Id id);
    // Closes everything the owner made.
    void close_all_of(std::string_view owner);
    std::size_t size() const;

  private:
    struct Entry {
        std::shared_ptr<Resource> resource;
        std::string owner;
    };
    mutable std::mutex mutex_;
    std::map<Id, Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> open_per_owner_;
    Id next_ = 1;
};

} // namespace shell
