#include "site_permissions/notification_budget.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(NotificationBudgetTest, AMinuteHoldsSixtyAndEachFreesItsPlaceAMinuteAfterItWasShown) {
    NotificationBudget budget;
    const auto start = NotificationBudget::Clock::time_point{} + 1h;
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(budget.admit(start + i * 100ms)) << i;
    }
    EXPECT_FALSE(budget.admit(start + 6s));
    EXPECT_FALSE(budget.admit(start + 59s + 999ms));
    // A refused one takes no place: the first frees its own, and only that.
    EXPECT_TRUE(budget.admit(start + 60s));
    EXPECT_FALSE(budget.admit(start + 60s + 50ms));
    EXPECT_TRUE(budget.admit(start + 60s + 100ms));
    EXPECT_TRUE(budget.admit(start + 10min));
}

} // namespace
} // namespace shell
