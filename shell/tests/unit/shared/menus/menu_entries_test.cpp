/*
 * Checks the menu code from single tree operations up to the built-in menu. The trees come from
 * `make` and insert_entries, from JSON passed to build_menu_entry, or from make_default_menu, and
 * are then read straight from the entries' fields. Entries are shared pointers, so one entry can
 * sit in several places, and comparing pointers tells the same entry from one that merely looks
 * alike. Most refusals are compared by their whole message.
 */
#include "menus/default_menu.hpp"
#include "menus/menu_description.hpp"
#include "menus/menu_label.hpp"
#include "menus/menu_tree.hpp"

#include <gtest/gtest.h>
#include <map>

namespace shell {
namespace {

using nlohmann::json;

// Sets only the kind and the id; the other fields keep MenuEntry's defaults. The new entry belongs
// to no menu until insert_entries puts it in one.
std::shared_ptr<MenuEntry> make(MenuKind kind, std::string id) {
    auto entry = std::make_shared<MenuEntry>();
    entry->kind = kind;
    entry->id = std::move(id);
    return entry;
}

// Lists the direct children in order and does not go down into submenus: a submenu counts once, by
// its own id. An entry that sits in the menu twice is listed twice.
std::vector<std::string> ids(const MenuEntry& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items) {
        out.push_back(item->id);
    }
    return out;
}

TEST(MenuTree, InsertsAtAPositionAndRemovesEveryPlaceAnEntrySits) {
    auto menu = make(MenuKind::Menu, "bar");
    auto a = make(MenuKind::Item, "a");
    auto b = make(MenuKind::Check, "b");
    ASSERT_TRUE(insert_entries(*menu, {a, b}, 0));
    // Inserting at 1 into [a, b] pushes b back and keeps the new entries in the order given, which
    // makes [a, s, a, b]. The same a now sits in two places, and that is allowed.
    ASSERT_TRUE(insert_entries(*menu, {make(MenuKind::Separator, "s"), a}, 1));
    EXPECT_EQ(ids(*menu), (std::vector<std::string>{"a", "s", "a", "b"}));
    // One call takes out both places of a, 0 and 2, and leaves [s, b]. The repeated call then
    // finds nothing and must report that instead of passing quietly.
    ASSERT_TRUE(remove_entry(*menu, *a));
    EXPECT_EQ(ids(*menu), (std::vector<std::string>{"s", "b"}));
    EXPECT_EQ(remove_entry(*menu, *a).error(), "the entry is not in this menu");
    ASSERT_TRUE(remove_entry_at(*menu, 1));
    // Only s is left, so position 1 is already too far for a removal. An insertion may name a
    // position equal to the count, as the first insert at 0 into an empty menu did, so it takes
    // position 2 to be refused.
    EXPECT_EQ(remove_entry_at(*menu, 1).error(), "no entry at position 1 of a menu of 1 entries");
    EXPECT_EQ(insert_entries(*menu, {a}, 2).error(),
              "position 2 is past the end of a menu of 1 entries");
}

TEST(MenuTree, RefusesShapesNoMenuCanHave) {
    auto bar = make(MenuKind::Menu, "bar");
    auto outer = make(MenuKind::Submenu, "outer");
    auto inner = make(MenuKind::Submenu, "inner");
    auto item = make(MenuKind::Item, "item");
    ASSERT_TRUE(insert_entries(*bar, {outer}, 0));
    ASSERT_TRUE(insert_entries(*outer, {inner}, 0));
    // outer already holds inner, so this would close a loop over two levels. Comparing the new
    // entry with the target is not enough to catch it; what lies below the new entry matters too.
    // The next line is the direct case.
    EXPECT_EQ(insert_entries(*inner, {outer}, 0).error(), "a submenu cannot be put inside itself");
    EXPECT_EQ(insert_entries(*inner, {inner}, 0).error(), "a submenu cannot be put inside itself");
    // The item alone would be acceptable and comes first in the list. The whole list must be
    // checked before anything is inserted, or inner would be left holding the item after a refused
    // call.
    EXPECT_EQ(insert_entries(*inner, {item, make(MenuKind::Menu, "other")}, 0).error(),
              "a menu cannot sit inside another; put its entries in a submenu");
    EXPECT_TRUE(inner->items.empty()) << "all or nothing";
    EXPECT_EQ(insert_entries(*item, {inner}, 0).error(),
              "an item holds no entries; only menus and submenus do");
}

TEST(MenuTree, FindsAnIdAtAnyDepth) {
    auto bar = make(MenuKind::Menu, "bar");
    auto sub = make(MenuKind::Submenu, "sub");
    auto deep = make(MenuKind::Item, "deep");
    ASSERT_TRUE(insert_entries(*sub, {deep}, 0));
    ASSERT_TRUE(insert_entries(*bar, {make(MenuKind::Item, "top"), sub}, 0));
    // The comparison is between pointers, so the search must hand back the entry in the tree
    // itself and not a copy of it.
    EXPECT_EQ(find_entry(*bar, "deep"), deep);
    EXPECT_EQ(find_entry(*bar, "sub"), sub);
    // The search covers what lies below the given menu, not the menu itself, so its own id gives
    // null.
    EXPECT_EQ(find_entry(*bar, "bar"), nullptr);
}

// Entries and images a page opened before, by resource id.
struct Opened {
    std::map<std::uint64_t, std::shared_ptr<MenuEntry>> entries;
    std::map<std::uint64_t, std::shared_ptr<const RgbaImage>> images;
    // Both functions capture `this`, so the Opened must outlive the lookups made from it. An
    // unknown id gives null, which build_menu_entry reports as nothing being open under that id.
    // Asking `contains` first keeps operator[] from adding an empty entry for an id that was only
    // looked up.
    MenuLookups lookups() {
        return {
            [this](std::uint64_t rid) { return entries.contains(rid) ? entries[rid] : nullptr; },
            [this](std::uint64_t rid) { return images.contains(rid) ? images[rid] : nullptr; }};
    }
};

TEST(MenuDescription, BuildsNestedEntriesAndTakesExistingOnes) {
    Opened opened;
    opened.entries[7] = make(MenuKind::Item, "old");
    // One pixel, so four bytes of colour data.
    opened.images[9] = std::make_shared<RgbaImage>(RgbaImage{1, 1, {1, 2, 3, 4}});
    std::vector<std::shared_ptr<MenuEntry>> made;
    // A bare number among the items stands for an entry that is already open, here 7, while a map
    // describes a new one. For the icon, 9 is looked up among the images instead.
    auto menu = build_menu_entry(json::parse(R"({"kind": "menu", "items": [
            {"kind": "submenu", "id": "file", "text": "File", "enabled": false, "items": [
                7, {"kind": "check", "id": "wrap", "checked": true, "accelerator": "Ctrl+W",
                    "icon": 9}]}]})"),
                                 opened.lookups(), made);
    ASSERT_TRUE(menu) << menu.error();
    // The menu, the submenu and the check are new, which makes three. Entry 7 was only looked up,
    // so it is not counted. The outermost entry comes first.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], menu.value());
    const auto& file = *menu.value()->items.at(0);
    EXPECT_EQ(file.text, "File");
    EXPECT_FALSE(file.enabled);
    EXPECT_EQ(file.items.at(0), opened.entries[7]);
    const auto& wrap = *file.items.at(1);
    EXPECT_TRUE(wrap.checked);
    // The shortcut as the page writes it is turned into the toolkit's form, with the modifier in
    // angle brackets and the letter in lower case.
    EXPECT_EQ(wrap.toolkit_accelerator, "<Control>w");
    EXPECT_EQ(wrap.icon, opened.images[9]);
}

TEST(MenuDescription, NamesTheFieldAndItemThatIsWrong) {
    Opened opened;
    // Each description breaks one rule and is paired with the whole message expected. Items are
    // counted from 0, so the unknown entry 4 in second place is reported as item 1. An unknown
    // field such as `colour` is refused, not passed over.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1])", "a menu entry is described by a map, not sequence"},
        {R"({"text": "x"})", "`kind` is missing"},
        {R"({"kind": "item", "checked": true})", "`checked` does not apply to an item"},
        {R"({"kind": "separator", "text": "x"})", "`text` does not apply to a separator"},
        {R"({"kind": "item", "items": []})", "`items` does not apply to an item"},
        {R"({"kind": "item", "colour": "red"})", "`colour` is not a field of a menu entry"},
        {R"({"kind": "item", "enabled": 1})", "`enabled` must be true or false, not integer `1`"},
        {R"({"kind": "item", "accelerator": "Ctrl+"})", "shortcut \"Ctrl+\" ends without a key"},
        {R"({"kind": "item", "icon": 3})", "no image is open under resource id 3"},
        {R"({"kind": "menu", "items": [{"kind": "item"}, 4]})",
         "item 1: no menu entry is open under resource id 4"},
        {R"({"kind": "check", "predefined": "copy"})", "`predefined` does not apply to a check"},
        {R"({"kind": "item", "predefined": "explode"})",
         "`predefined` must be one of undo, redo, cut, copy, paste, select_all, minimize, "
         "maximize, close, not \"explode\""},
        {R"({"kind": "menu", "items": ["x"]})",
         "item 0: expected the resource id of a menu entry or its description, not string \"x\""},
    };
    for (const auto& [description, expected] : cases) {
        std::vector<std::shared_ptr<MenuEntry>> made;
        auto entry = build_menu_entry(json::parse(description), opened.lookups(), made);
        ASSERT_FALSE(entry) << description;
        EXPECT_EQ(entry.error(), expected) << description;
    }
}

TEST(MenuDescription, PredefinedItemsKeepWhatThePageGives) {
    Opened opened;
    std::vector<std::shared_ptr<MenuEntry>> made;
    auto menu = build_menu_entry(json::parse(R"({"kind": "submenu", "items": [
            {"kind": "item", "predefined": "copy"},
            {"kind": "item", "predefined": "paste", "id": "mine", "text": "Put", "accelerator":
             "Ctrl+Shift+P"},
            {"kind": "item", "predefined": "select_all", "accelerator": null}]})"),
                                 opened.lookups(), made);
    ASSERT_TRUE(menu) << menu.error();
    const auto& copy = *menu.value()->items.at(0);
    EXPECT_EQ(copy.role, MenuRole::Copy);
    // String literals are lvalues, so std::tie can refer to them and compare three fields at once.
    // The page gave only the role's name here, so id, text and shortcut all come from the role.
    EXPECT_EQ(std::tie(copy.id, copy.text, copy.toolkit_accelerator),
              std::tie("copy", "Copy", "<Control>c"));
    const auto& paste = *menu.value()->items.at(1);
    EXPECT_EQ(paste.role, MenuRole::Paste);
    EXPECT_EQ(std::tie(paste.id, paste.text, paste.toolkit_accelerator),
              std::tie("mine", "Put", "<Control><Shift>p"));
    // A null shortcut is no shortcut of the page's: the usual one applies.
    EXPECT_EQ(menu.value()->items.at(2)->toolkit_accelerator, "<Control>a");
}

TEST(MenuLabel, AmpersandsBecomeTheToolkitsMnemonicMarks) {
    // A single ampersand marks the next letter and becomes an underscore; a doubled one is a plain
    // ampersand. An underscore already in the text is doubled so that it is not taken for a mark.
    // Only the first mark is converted, so "&One &Two" keeps its second ampersand, and one before
    // a space or at the end stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "_File"},
        {"Save && Quit", "Save & Quit"},
        {"snake_case", "snake__case"},
        {"&One &Two", "_One &Two"},
        {"Tail&", "Tail&"},
        {"A & B", "A & B"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(underscore_mnemonic(text), expected) << text;
    }
}

TEST(DefaultMenu, EveryEntryIsListedOnceWithWorkingShortcuts) {
    auto menu = make_default_menu();
    const auto entries = all_entries(menu);
    EXPECT_EQ(entries.front(), menu);
    EXPECT_EQ(ids(*menu), (std::vector<std::string>{"edit", "window"}));
    // A shortcut that could not be put into the toolkit's form would show up here as one field
    // filled and the other empty.
    for (const auto& entry : entries) {
        EXPECT_EQ(entry->accelerator.empty(), entry->toolkit_accelerator.empty()) << entry->id;
    }
    EXPECT_EQ(find_entry(*menu, "copy")->role, MenuRole::Copy);
    EXPECT_EQ(find_entry(*menu, "select_all")->toolkit_accelerator, "<Control>a");
}

} // namespace
} // namespace shell
