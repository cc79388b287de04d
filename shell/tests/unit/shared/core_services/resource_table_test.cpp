/*
 * Exercises the table that keeps shared objects under numeric ids, each belonging to the document
 * that made it. The tests follow an object from add through find to close, and check that ids are
 * not reused, that the bound is counted per document, and that closing a document releases its
 * objects alone.
 */
#include "core_services/resource_table.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct Picture final : Resource {};
struct Other final : Resource {};

TEST(ResourceTable, IdsAreNeverHandedOutTwice) {
    ResourceTable table;
    const auto first = table.add(std::make_shared<Picture>(), "main");
    EXPECT_EQ(first, 1u);
    EXPECT_TRUE(table.close(first));
    // A second close of the same id reports false instead of failing harder.
    EXPECT_FALSE(table.close(first));
    const auto second = table.add(std::make_shared<Picture>(), "main");
    EXPECT_NE(second, first);
    EXPECT_EQ(table.find(first), nullptr);
    EXPECT_NE(table.find(second), nullptr);
}

TEST(ResourceTable, EachDocumentHasRoomForABoundedNumberOfObjects) {
    ResourceTable table;
    const auto full = "too many open resources in this page: at most 10000; close some first";
    EXPECT_TRUE(table.room_for("main", most_resources_per_document));
    // The bound itself still fits, one more does not: 10000 passes on an empty table and 10001 is
    // refused.
    EXPECT_EQ(table.room_for("main", most_resources_per_document + 1).error(), full);
    ResourceTable::Id last = 0;
    for (std::size_t i = 0; i < most_resources_per_document; ++i) {
        // Only the last id is kept, since closing one object is enough to free one place.
        last = table.add(std::make_shared<Picture>(), "main");
    }
    EXPECT_EQ(table.room_for("main").error(), full);
    EXPECT_TRUE(table.room_for("side", most_resources_per_document));
    ASSERT_TRUE(table.close(last));
    EXPECT_TRUE(table.room_for("main"));
    // One place is free after the close, so a request for two must be refused as a whole.
    EXPECT_FALSE(table.room_for("main", 2));
    table.close_all_of("main");
    EXPECT_TRUE(table.room_for("main", most_resources_per_document));
}

TEST(ResourceTable, FindAsChecksTheKind) {
    ResourceTable table;
    const auto id = table.add(std::make_shared<Other>(), "main");
    EXPECT_EQ(table.find_as<Picture>(id), nullptr);
    EXPECT_NE(table.find_as<Other>(id), nullptr);
    // An id that was never handed out gives null, just as a wrong kind does.
    EXPECT_EQ(table.find_as<Other>(id + 1), nullptr);
}

TEST(ResourceTable, ClosingAnOwnerClosesOnlyWhatItMade) {
    ResourceTable table;
    // The test keeps its own reference, so that use_count can show whether the table still holds
    // another.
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
