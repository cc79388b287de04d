/*
 * Turns the JSON a page sends into a tree of menu entries. build_menu_entry settles the kind
 * first, has read_fields check and store the other fields against that kind, and then passes
 * `items` to build_menu_entries, which calls it again for each nested description. Errors travel
 * back as Result values, each level of `items` putting its index in front. The two setters for
 * accelerator and icon serve both this path and later changes to an existing entry.
 */
#include "menus/menu_description.hpp"

#include "menus/accelerator.hpp"
#include "menus/default_menu.hpp"
#include "menus/menu_roles.hpp"
#include "shell/arguments.hpp"

namespace shell {

namespace {

// Puts the field name in backquotes before the reason, as in "`kind` is missing".
Error field_error(std::string_view field, std::string reason) {
    // Appended piece by piece: GCC 12 at -O3 takes `"`" + std::string(...)` for an
    // overlapping copy (-Wrestrict) and warns in the packaging build.
    std::string text = "`";
    text.append(field).append("` ").append(reason);
    return Error{std::move(text)};
}

Result<std::string> text_field(const nlohmann::json& value, std::string_view field) {
    if (!value.is_string()) {
        return field_error(field, "must be a string, not " + describe_value(value));
    }
    return value.get<std::string>();
}

Result<bool> flag_field(const nlohmann::json& value, std::string_view field) {
    if (!value.is_boolean()) {
        return field_error(field, "must be true or false, not " + describe_value(value));
    }
    return value.get<bool>();
}

Result<void> allowed(const MenuEntry& entry, bool yes, std::string_view field) {
    if (!yes) {
        return field_error(field, "does not apply to " + menu_kind_with_article(entry.kind));
    }
    return {};
}

// Checks the type, then the entry's kind, then the name, so a separator with a misspelt name is
// told that the field does not apply. On success the optional is always filled, which lets
// read_fields dereference it unchecked.
Result<std::optional<MenuRole>> predefined_field(const MenuEntry& entry,
                                                 const nlohmann::json& value) {
    auto name = text_field(value, "predefined");
    if (!name) {
        return Error{name.error()};
    }
    if (auto ok = allowed(entry, entry.kind == MenuKind::Item, "predefined"); !ok) {
        return Error{ok.error()};
    }
    auto role = menu_role_named(name.value());
    if (!role) {
        return field_error("predefined", "must be one of undo, redo, cut, copy, paste, "
                                         "select_all, minimize, maximize, close, not \"" +
                                             name.value() + "\"");
    }
    return role;
}

// A field set to null counts as not given, in line with read_fields, which skips nulls.
bool given(const nlohmann::json& description, std::string_view field) {
    const auto found = description.find(field);
    return found != description.end() && !found->is_null();
}

// The entry's kind must be set before the call, since the checks depend on it. The first bad field
// ends the loop, and fields read before it stay stored in the entry. nlohmann::json keeps object
// keys sorted, so "id" is read before "predefined", which supplies an id only where there is none;
// "text" comes later, hence the look into the description with given().
Result<void> read_fields(MenuEntry& entry, const nlohmann::json& description,
                         const MenuLookups& lookups) {
    for (const auto& [key, value] : description.items()) {
        // build_menu_entry handles these two itself. The null test comes before the names are
        // compared, so even an unknown key passes when its value is null.
        if (key == "kind" || key == "items" || value.is_null()) {
            continue;
        }
        if (key == "id") {
            auto id = text_field(value, key);
            if (!id) {
                return Error{id.error()};
            }
            entry.id = std::move(id).value();
        } else if (key == "text") {
            auto text = text_field(value, key);
            if (!text) {
                return Error{text.error()};
            }
            if (auto ok = allowed(entry, has_text(entry.kind), key); !ok) {
                return ok;
            }
            entry.text = std::move(text).value();
        } else if (key == "enabled") {
            auto enabled = flag_field(value, key);
            if (!enabled) {
                return Error{enabled.error()};
            }
            entry.enabled = enabled.value();
        } else if (key == "checked") {
            auto checked = flag_field(value, key);
            if (!checked) {
                return Error{checked.error()};
            }
            if (auto ok = allowed(entry, entry.kind == MenuKind::Check, key); !ok) {
                return ok;
            }
            entry.checked = checked.value();
        } else if (key == "accelerator") {
            if (auto ok = set_menu_accelerator(entry, value); !ok) {
                return ok;
            }
        } else if (key == "icon") {
            if (auto ok = set_menu_icon(entry, value, lookups); !ok) {
                return ok;
            }
        } else if (key == "predefined") {
            auto role = predefined_field(entry, value);
            if (!role) {
                return Error{role.error()};
            }
            // After the other fields, which the page's own text and shortcut then keep.
            apply_predefined(entry, *role.value(), !given(description, "text"),
                             !given(description, "accelerator"));
        } else {
            return field_error(key, "is not a field of a menu entry");
        }
    }
    return {};
}

} // namespace

// Accepts a whole number in whichever form the parser stored it: 7 and 7.0 both give 7, while -1,
// 7.5 and "7" give nullopt.
std::optional<std::uint64_t> resource_id_of(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range is tested before the cast, because converting a double that does not fit the
        // integer type is undefined. The upper bound is 2^53, beyond which a double can no longer
        // tell neighbouring whole numbers apart. The cast drops any fraction, so 7.5 becomes 7 and
        // fails the comparison.
        if (number >= 0 && number < 9007199254740992.0 &&
            number == static_cast<double>(static_cast<std::uint64_t>(number))) {
            return static_cast<std::uint64_t>(number);
        }
    }
    return std::nullopt;
}

// Keeps two spellings in step: the page's own text and the form parse_accelerator makes of it for
// the toolkit. Both are assigned only after parsing succeeded, so a rejected shortcut leaves the
// entry as it was. Null clears both whatever the entry's kind.
Result<void> set_menu_accelerator(MenuEntry& entry, const nlohmann::json& accelerator) {
    if (accelerator.is_null()) {
        entry.accelerator.clear();
        entry.toolkit_accelerator.clear();
        return {};
    }
    auto text = text_field(accelerator, "accelerator");
    if (!text) {
        return Error{text.error()};
    }
    if (auto ok = allowed(entry, has_accelerator(entry.kind), "accelerator"); !ok) {
        return ok;
    }
    auto parsed = parse_accelerator(text.value());
    if (!parsed) {
        return Error{parsed.error()};
    }
    entry.accelerator = std::move(text).value();
    entry.toolkit_accelerator = std::move(parsed).value();
    return {};
}

// The icon is replaced only once the image was found, so on an error the earlier one stays. The
// entry shares ownership of the image and does not depend on the resource id afterwards.
Result<void> set_menu_icon(MenuEntry& entry, const nlohmann::json& icon,
                           const MenuLookups& lookups) {
    if (icon.is_null()) {
        entry.icon.reset();
        return {};
    }
    const auto rid = resource_id_of(icon);
    if (!rid) {
        return field_error("icon",
                           "must be the resource id of an image, not " + describe_value(icon));
    }
    if (auto ok = allowed(entry, has_text(entry.kind), "icon"); !ok) {
        return ok;
    }
    auto image = lookups.image(*rid);
    if (!image) {
        return Error{"no image is open under resource id " + std::to_string(*rid)};
    }
    entry.icon = std::move(image);
    return {};
}

Result<std::shared_ptr<MenuEntry>> build_menu_entry(const nlohmann::json& description,
                                                    const MenuLookups& lookups,
                                                    std::vector<std::shared_ptr<MenuEntry>>& made) {
    if (!description.is_object()) {
        return Error{"a menu entry is described by a map, not " + describe_value(description)};
    }
    const auto kind_field = description.find("kind");
    // Only a missing kind is reported here. A null one goes on to text_field and fails there as
    // not being a string, unlike other fields, where null means not given.
    if (kind_field == description.end()) {
        return field_error("kind", "is missing");
    }
    auto kind_text = text_field(*kind_field, "kind");
    if (!kind_text) {
        return Error{kind_text.error()};
    }
    const auto kind = menu_kind_named(kind_text.value());
    if (!kind) {
        return field_error("kind", "must be one of menu, submenu, item, check, separator, not \"" +
                                       kind_text.value() + "\"");
    }
    auto entry = std::make_shared<MenuEntry>();
    entry->kind = *kind;
    // Added before the items are built, which puts a parent ahead of its children in `made`. After
    // an error `made` still holds the entries created up to then.
    made.push_back(entry);
    if (auto fields = read_fields(*entry, description, lookups); !fields) {
        return Error{fields.error()};
    }
    const auto items = description.find("items");
    if (items != description.end() && !items->is_null()) {
        if (!holds_items(entry->kind)) {
            return field_error("items", "does not apply to " + menu_kind_with_article(entry->kind));
        }
        auto children = build_menu_entries(*items, lookups, made);
        if (!children) {
            return Error{children.error()};
        }
        // The children are attached only when the whole list was built. insert_entries may still
        // refuse them, and its error is passed on.
        if (auto put = insert_entries(*entry, children.value(), 0); !put) {
            return Error{put.error()};
        }
    }
    return entry;
}

Result<std::vector<std::shared_ptr<MenuEntry>>>
build_menu_entries(const nlohmann::json& items, const MenuLookups& lookups,
                   std::vector<std::shared_ptr<MenuEntry>>& made) {
    // A single value is treated as a list of one: 7 becomes [7], and an error about it speaks of
    // item 0.
    if (!items.is_array()) {
        return build_menu_entries(nlohmann::json::array({items}), lookups, made);
    }
    std::vector<std::shared_ptr<MenuEntry>> entries;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const nlohmann::json& item = items[i];
        // Nested lists add up their prefixes, as in "item 1: item 0: `kind` is missing".
        const std::string where = "item " + std::to_string(i) + ": ";
        if (item.is_object()) {
            auto entry = build_menu_entry(item, lookups, made);
            if (!entry) {
                return Error{where + entry.error()};
            }
            entries.push_back(std::move(entry).value());
        } else if (const auto rid = resource_id_of(item)) {
            // An existing entry is placed in the list itself, not copied, and stays out of `made`,
            // which is for new entries only.
            auto entry = lookups.entry(*rid);
            if (!entry) {
                return Error{where + "no menu entry is open under resource id " +
                             std::to_string(*rid)};
            }
            entries.push_back(std::move(entry));
        } else {
            return Error{where +
                         "expected the resource id of a menu entry or its description, "
                         "not " +
                         describe_value(item)};
        }
    }
    return entries;
}

} // namespace shell
