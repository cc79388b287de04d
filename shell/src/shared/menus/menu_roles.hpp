#pragma once
// The entries the shell knows how to carry out itself (editing the page, handling the
// window), which a page may put in any menu it builds: {kind: "item", predefined: "copy"}.

#include "menus/menu_tree.hpp"

#include <optional>
#include <string_view>

namespace shell {

struct PredefinedEntry {
    MenuRole role;
    std::string_view name; // as pages write it; also the entry's id unless the page gives one
    std::string_view text;
    std::string_view accelerator; // as pages write shortcuts; empty for none
};

std::optional<MenuRole> menu_role_named(std::string_view name);
const PredefinedEntry& predefined_entry(MenuRole role);

} // namespace shell
