#pragma once
// Follows permission references through sets to the permissions they end in.

#include "shell/access.hpp"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell::access {

struct ReachedPermission {
    std::string module; // catalogue key
    std::string identifier;
    const Permission* permission;
};

class ReferenceExpander {
  public:
    explicit ReferenceExpander(const Catalogue& catalogue) : catalogue_(catalogue) {}

    // from_module is the module a set's bare references belong to; empty for a capability.
    Result<void> expand(std::string_view reference, std::string_view from_module);

    // Each permission once, in the order first reached.
    const std::vector<ReachedPermission>& reached() const { return reached_; }

  private:
    Result<void> expand_set(const std::string& module, const PermissionSet& set);

    const Catalogue& catalogue_;
    std::vector<std::string> open_sets_; // the chain being expanded, to catch a set in itself
    std::set<std::pair<std::string, std::string>> seen_;
    std::vector<ReachedPermission> reached_;
};

} // namespace shell::access
