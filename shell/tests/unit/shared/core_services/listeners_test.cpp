#include "core_services/listeners.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(EventNames, LettersDigitsAndFourMarksOnly) {
    for (std::string_view good : {"a", "greeting", "Drag-Drop", "shell://drag-drop", "a_b:c/9"}) {
        EXPECT_TRUE(check_event_name(good)) << good;
    }
    for (std::string_view bad : {"", "a b", "a.b", "é", "a\nb", "a*", "<x>", "a\"b"}) {
        EXPECT_FALSE(check_event_name(bad)) << bad;
    }
    EXPECT_EQ(check_event_name("").error(), "an event name cannot be empty");
}

// Who hears what: web views "main" (window "main") and "side" (window "side").
class Addressing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(table.add("main", "main", {1, "ping", std::nullopt}));
        ASSERT_TRUE(table.add("main", "main", {2, "ping", "side"}));
        ASSERT_TRUE(table.add("side", "side", {3, "ping", std::nullopt}));
        ASSERT_TRUE(table.add("side", "side", {4, "other", std::nullopt}));
    }

    // "webview:id" for each listener reached, in delivery order.
    std::vector<std::string> heard(std::string_view event, std::optional<std::string> to) {
        std::vector<std::string> reached;
        for (const Delivery& d : table.recipients(event, to)) {
            for (std::uint64_t id : d.listeners) {
                reached.push_back(d.webview + ":" + std::to_string(id));
            }
        }
        return reached;
    }

    ListenerTable table;
};

TEST_F(Addressing, EventsReachTheirAddressees) {
    using V = std::vector<std::string>;
    EXPECT_EQ(heard("ping", std::nullopt), (V{"main:1", "main:2", "side:3"}));
    EXPECT_EQ(heard("ping", "main"), (V{"main:1"}));
    // A listener aimed at "side" hears what is sent there, though it lives in "main".
    EXPECT_EQ(heard("ping", "side"), (V{"main:2", "side:3"}));
    EXPECT_EQ(heard("ping", "nowhere"), V{});
    EXPECT_EQ(heard("other", std::nullopt), (V{"side:4"}));
    EXPECT_EQ(heard("unknown", std::nullopt), V{});
}

TEST_F(Addressing, RemovingAndDroppingStopDeliveries) {
    using V = std::vector<std::string>;
    table.remove("main", "other", 1); // wrong event: nothing removed
    table.remove("side", "ping", 1);  // another web view's id: nothing removed
    EXPECT_EQ(heard("ping", "main"), (V{"main:1"}));
    table.remove("main", "ping", 1);
    EXPECT_EQ(heard("ping", std::nullopt), (V{"main:2", "side:3"}));
    table.drop("side");
    EXPECT_EQ(heard("ping", std::nullopt), (V{"main:2"}));
    EXPECT_EQ(heard("other", std::nullopt), V{});
    // The same id again replaces the listener instead of doubling it.
    ASSERT_TRUE(table.add("main", "main", {2, "ping", std::nullopt}));
    EXPECT_EQ(heard("ping", "main"), (V{"main:2"}));
    EXPECT_EQ(heard("ping", std::nullopt), (V{"main:2"}));
}

TEST(ListenerTable, APageThatNeverRemovesListenersIsStoppedAtTheBound) {
    ListenerTable table;
    for (std::uint64_t id = 1; id <= most_listeners_per_document; ++id) {
        ASSERT_TRUE(table.add("main", "main", {id, "ping", std::nullopt}));
    }
    const auto refused = table.add("main", "main", {0, "ping", std::nullopt});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "too many event listeners in this page: at most 10000; remove some first");
    // Replacing one it holds, another document, or after removing one: all still taken.
    EXPECT_TRUE(table.add("main", "main", {7, "other", std::nullopt}));
    EXPECT_TRUE(table.add("side", "side", {1, "ping", std::nullopt}));
    table.remove("main", "ping", 1);
    EXPECT_TRUE(table.add("main", "main", {0, "ping", std::nullopt}));
    table.drop("main");
    EXPECT_TRUE(table.add("main", "main", {1, "ping", std::nullopt}));
}

} // namespace
} // namespace shell
