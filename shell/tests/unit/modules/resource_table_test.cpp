/*
 * Checks a table that holds shared resources under numeric ids, each entry tagged with the name of
 * its owner. A closed id stays dead, so an old id finds nothing rather than a newer resource.
 */
#include "modules/resource_table.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct Picture final : Resource {};
// A second, unrelated kind, so that find_as can be asked for the wrong one.
struct Other final : Resource {};

TEST(ResourceTable, IdsAreNeverHandedOutTwice) {
    ResourceTable table;
    const auto first = table.add(std::make_shared<Picture>(), "main");
    EXPECT_EQ(first, 1u);
    EXPECT_TRUE(table.close(first));
    EXPECT_FALSE(table.close(first));
    const auto second = table.add(std::make_shared<Picture>(), "main");
    EXPECT_NE(second, first);
    EXPECT_EQ(table.find(first), nullptr);
    EXPECT_NE(table.find(second), nullptr);
}

TEST(ResourceTable, FindAsChecksTheKind) {
    ResourceTable table;
    const auto id = table.add(std::make_shared<Other>(), "main");
    EXPECT_EQ(table.find_as<Picture>(id), nullptr);
    EXPECT_NE(table.find_as<Other>(id), nullptr);
    EXPECT_EQ(table.find_as<Other>(id + 1), nullptr);
}

TEST(ResourceTable, ClosingAnOwnerClosesOnlyWhatItMade) {
    ResourceTable table;
    // This extra reference makes the table's own visible: the count is 2 while the table holds the
    // picture and 1 after.
    auto held = std::make_shared<Picture>();
    const auto mine = table.add(held, "main");
    const auto theirs = table.add(std::make_shared<Picture>(), "side");
    table.close_all_of("main");
    EXPECT_EQ(table.find(mine), nullptr);
    EXPECT_NE(table.find(theirs), nullptr);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(held.use_count(), 1); // the table let go of it
}

} // namespace
} // namespace shell
