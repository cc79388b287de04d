// The accelerator grammar on the whole input, and the menu-description reader on it as JSON
// (entries, submenus, shortcuts and icons, with no open resources to refer to).

#include "menus/accelerator.hpp"
#include "menus/menu_description.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)shell::parse_accelerator(text);
    const nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    if (description.is_discarded()) {
        return 0;
    }
    const shell::MenuLookups lookups{[](std::uint64_t) { return nullptr; },
                                     [](std::uint64_t) { return nullptr; }};
    std::vector<std::shared_ptr<shell::MenuEntry>> made;
    (void)shell::build_menu_entries(description, lookups, made);
    return 0;
}
