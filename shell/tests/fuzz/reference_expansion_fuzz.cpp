// The access rules' reference expansion over a catalogue the input describes as JSON:
//   {"catalogue": {"MODULE": {"default": [REF...], "sets": {"ID": [REF...]},
//                             "permissions": ["ID"...]}},
//    "expand": [[REF, FROM_MODULE]...]}

#include "access/reference_expander.hpp"

#include <cstddef>
#include <cstdint>

namespace {

// Keeps the strings of a list in order and skips everything else; a value that is not a list gives
// none. Skipping closes the gaps: ["a", 1, "b"] gives "a" and "b".
std::vector<std::string> texts(const nlohmann::json& list) {
    std::vector<std::string> out;
    if (list.is_array()) {
        for (const auto& item : list) {
            if (item.is_string()) {
                out.push_back(item.get<std::string>());
            }
        }
    }
    return out;
}

shell::access::Catalogue catalogue_of(const nlohmann::json& description) {
    shell::access::Catalogue catalogue;
    if (!description.is_object()) {
        return catalogue;
    }
    for (const auto& [module, rules] : description.items()) {
        // The entry is made before its rules are looked at, so {"m": 3} still yields a module "m",
        // with empty rules.
        shell::access::ModuleRules& made = catalogue[module];
        if (!rules.is_object()) {
            continue;
        }
        if (auto found = rules.find("default"); found != rules.end()) {
            made.default_set = shell::access::PermissionSet{"default", "", texts(*found)};
        }
        if (auto sets = rules.find("sets"); sets != rules.end() && sets->is_object()) {
            for (const auto& [id, refs] : sets->items()) {
                made.sets[id] = {id, "", texts(refs)};
            }
        }
        if (auto permissions = rules.find("permissions"); permissions != rules.end()) {
            for (const std::string& id : texts(*permissions)) {
                // The ID list carries no command names, so each permission gets the same
                // placeholder command. A repeated ID overwrites its earlier entry.
                made.permissions[id] = {id, {"command"}, {}, std::nullopt, std::nullopt};
            }
        }
    }
    return catalogue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
    // ends the run below.
    const auto input =
        nlohmann::json::parse(reinterpret_cast<const char*>(data),
                              reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (!input.is_object()) {
        return 0;
    }
    const auto catalogue = catalogue_of(input.value("catalogue", nlohmann::json::object()));
    const auto expand = input.find("expand");
    if (expand == input.end() || !expand->is_array()) {
        return 0;
    }
    for (const auto& request : *expand) {
        // Non-strings are dropped first, so [5, "x"] expands "x" with no module, and ["x"] does
        // the same.
        const auto parts = texts(request);
        if (parts.empty()) {
            continue;
        }
        // A fresh expander for each request, so one expansion leaves no state in the expander for
        // the next.
        shell::access::ReferenceExpander expander(catalogue);
        (void)expander.expand(parts[0], parts.size() > 1 ? parts[1] : "");
    }
    return 0;
}
