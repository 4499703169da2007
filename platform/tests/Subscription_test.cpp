/*
 * Counts how often a subscription's ending action runs, using counters captured by reference. The
 * action must run once whether End, destruction or assignment triggers it, and a move hands it on
 * without running it. The last case has an action that destroys the object running it.
 */
#include "platform/Subscription.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvorn;

namespace {

TEST(Subscription, EndsOnceByEndOrDestructionAndMovesItsRegistration)
{
    int ended = 0;
    {
        CSubscription subscription([&] { ++ended; });
        EXPECT_TRUE(subscription.IsActive());
        subscription.End();
        subscription.End();
        EXPECT_FALSE(subscription.IsActive());
    }
    EXPECT_EQ(ended, 1);

    {
        CSubscription first([&] { ++ended; });
        CSubscription second(std::move(first));
        EXPECT_FALSE(first.IsActive()); // NOLINT(bugprone-use-after-move): moved-from is empty
        std::vector<CSubscription> held;
        held.push_back(std::move(second));
        held.emplace_back([&] { ++ended; });
        EXPECT_EQ(ended, 1); // growing the vector moved them without ending
    }
    // The vector's two subscriptions end with the block, while the moved-from first and second add
    // nothing: 1 + 2 = 3.
    EXPECT_EQ(ended, 3);

    // Assigning ends the registration the target held.
    int a = 0, b = 0;
    CSubscription kept([&] { ++a; });
    kept = CSubscription([&] { ++b; });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    kept = CSubscription();
    EXPECT_EQ(b, 1);
}

TEST(Subscription, AnEndingActionMayDestroyItsOwnHolder)
{
    int ended = 0;
    std::vector<CSubscription> held;
    held.emplace_back([&] {
        ++ended;
        held.clear();
    });
    held.front().End();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(held.empty());
}

} // namespace
