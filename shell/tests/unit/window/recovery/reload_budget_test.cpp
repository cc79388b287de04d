/*
 * Checks the two brakes on reloading, a limit of three reloads in any minute and a growing delay
 * between tries, with times passed in as numbers so that no test waits.
 */
#include "recovery/reload_budget.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ReloadBudget, ThreeReloadsInAnyMinute) {
    ReloadBudget budget;
    // Times are in microseconds.
    constexpr std::int64_t second = 1'000'000;
    EXPECT_TRUE(budget.spend(0));
    EXPECT_TRUE(budget.spend(10 * second));
    EXPECT_TRUE(budget.spend(20 * second));
    EXPECT_FALSE(budget.spend(59 * second));
    // The first reload leaves the minute; one more fits, and only one.
    EXPECT_TRUE(budget.spend(60 * second));
    // The reloads at 10, 20 and 60 seconds still count here; the refused one at 59 used up
    // nothing.
    EXPECT_FALSE(budget.spend(61 * second));
    budget.refill();
    EXPECT_TRUE(budget.spend(62 * second));
}

TEST(RetryDelay, DoublesFromHalfASecondToFive) {
    RetryDelay delay;
    // The step after 4000 would be 8000, so the limit of 5000 takes over and then holds.
    for (unsigned expected : {500U, 1000U, 2000U, 4000U, 5000U, 5000U}) {
        EXPECT_EQ(delay.next_ms(), expected);
    }
    delay.reset();
    EXPECT_EQ(delay.next_ms(), 500U);
}

} // namespace
} // namespace shell
