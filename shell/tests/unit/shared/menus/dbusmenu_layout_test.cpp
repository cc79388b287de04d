/*
 * Checks how a tree of menu entries is turned into the numbered nodes and GVariant properties that
 * DBusMenu hosts read. Calling update takes in the current tree and reports what differs from the
 * last one, and layout_value then describes the stored nodes. Results are compared as printed
 * GVariant text, so the order of keys and the type marks count too. The icon test calls
 * dbusmenu_properties directly, without a layout.
 */
#include "menus/dbusmenu_layout.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

std::shared_ptr<MenuEntry> make(MenuKind kind, std::string text = {}) {
    auto entry = std::make_shared<MenuEntry>();
    entry->kind = kind;
    entry->text = std::move(text);
    return entry;
}

std::string printed(GVariant* value) {
    // A newly built GVariant is floating. Sinking it turns that into a real reference, which is
    // released on return.
    const GVariant_ptr held(g_variant_ref_sink(value));
    const GString_ptr text(g_variant_print(held.get(), FALSE));
    return text.get();
}

// The layout gives the menu itself number 0, then 1 to open, 2 to the separator, 3 to wrap, 4 to
// more and 5 to deep. The expected texts below rely on this order.
struct Fixture {
    std::shared_ptr<MenuEntry> menu = make(MenuKind::Menu);
    std::shared_ptr<MenuEntry> open = make(MenuKind::Item, "&Open_file");
    std::shared_ptr<MenuEntry> wrap = make(MenuKind::Check, "Wrap");
    std::shared_ptr<MenuEntry> more = make(MenuKind::Submenu, "More");
    std::shared_ptr<MenuEntry> deep = make(MenuKind::Item, "Deep");

    Fixture() {
        open->toolkit_accelerator = "<Control><Shift>o";
        wrap->checked = true;
        deep->enabled = false;
        more->items = {deep};
        menu->items = {open, make(MenuKind::Separator), wrap, more};
    }
};

TEST(DbusMenuLayout, ShowsEveryKindOfEntryWithItsProperties) {
    Fixture f;
    DbusMenuLayout layout;
    ASSERT_TRUE(layout.update(f.menu.get()).layout_changed);
    // The arguments are the starting node, the depth and the wanted properties; -1 goes all the
    // way down and an empty list asks for every property. In the label, "&" becomes the "_" that
    // marks the mnemonic, and the real underscore is doubled: "&Open_file" gives "_Open__file".
    // Only deep shows 'enabled', because it alone is disabled.
    EXPECT_EQ(printed(layout.layout_value(0, -1, {})),
              "(0, {'children-display': <'submenu'>}, ["
              "<(1, {'label': <'_Open__file'>, 'shortcut': <[['Control', 'Shift', 'o']]>}, "
              "@av [])>, "
              "<(2, {'type': <'separator'>}, @av [])>, "
              "<(3, {'label': <'Wrap'>, 'toggle-state': <1>, 'toggle-type': <'checkmark'>}, "
              "@av [])>, "
              "<(4, {'children-display': <'submenu'>, 'label': <'More'>}, "
              "[<(5, {'enabled': <false>, 'label': <'Deep'>}, @av [])>])>])");
    // One level down, and only the properties asked for.
    EXPECT_EQ(printed(layout.layout_value(4, 0, {"label"})), "(4, {'label': <'More'>}, [])");
    EXPECT_EQ(layout.node(5)->entry.lock(), f.deep);
    EXPECT_EQ(layout.node(6), nullptr);
}

TEST(DbusMenuLayout, TellsHostsOnlyWhatChanged) {
    Fixture f;
    DbusMenuLayout layout;
    layout.update(f.menu.get());
    const auto revision = layout.revision();

    // Text, shortcut and check mark change while the tree keeps its shape, so these count as
    // property changes and the revision must stay the same.
    f.open->text = "Close";
    f.open->toolkit_accelerator.clear();
    f.wrap->checked = false;
    auto update = layout.update(f.menu.get());
    EXPECT_FALSE(update.layout_changed);
    EXPECT_EQ(layout.revision(), revision);
    EXPECT_EQ(printed(g_variant_ref(update.updated.get())),
              "[(1, {'label': <'Close'>}), (3, {'toggle-state': <0>})]");
    // A cleared shortcut cannot be sent as a new value, so it is listed by name among the removed
    // properties.
    EXPECT_EQ(printed(g_variant_ref(update.removed.get())), "[(1, ['shortcut'])]");

    EXPECT_FALSE(layout.update(f.menu.get()).properties_changed()) << "nothing changed";

    // Entries that stay where they were keep their numbers; the same entry twice is two nodes.
    f.menu->items.push_back(f.open);
    // Number 5 still belongs to deep, so the second appearance of open becomes node 6. At depth 1
    // deep is left out of the text below, and more shows an empty child list.
    update = layout.update(f.menu.get());
    EXPECT_TRUE(update.layout_changed);
    EXPECT_EQ(layout.revision(), revision + 1);
    EXPECT_EQ(printed(layout.layout_value(0, 1, {"label"})),
              "(0, {}, [<(1, {'label': <'Close'>}, @av [])>, <(2, @a{sv} {}, @av [])>, "
              "<(3, {'label': <'Wrap'>}, @av [])>, <(4, {'label': <'More'>}, @av [])>, "
              "<(6, {'label': <'Close'>}, @av [])>])");

    // Updating with no menu drops the numbered entries but keeps an empty root, which a host can
    // still ask for.
    layout.update(nullptr);
    EXPECT_EQ(printed(layout.layout_value(0, -1, {})),
              "(0, {'children-display': <'submenu'>}, [])");
    EXPECT_EQ(layout.node(1), nullptr);
}

TEST(DbusMenuLayout, CarriesIconsAsPng) {
    auto item = make(MenuKind::Item, "Red");
    item->icon = std::make_shared<RgbaImage>(RgbaImage{1, 1, {255, 0, 0, 255}});
    const auto properties = dbusmenu_properties(*item);
    ASSERT_TRUE(properties.contains("icon-data"));
    gsize size = 0;
    // The bytes belong to the variant inside properties, so that map has to outlive the pointer.
    const auto* bytes = static_cast<const std::uint8_t*>(
        g_variant_get_fixed_array(properties.at("icon-data").get(), &size, 1));
    // A PNG file opens with an 8-byte signature whose second to fourth bytes spell "PNG". The
    // check also makes sure those bytes can be read.
    ASSERT_GT(size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG");
}

} // namespace
} // namespace shell
