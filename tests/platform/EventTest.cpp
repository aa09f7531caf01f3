#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(Event, ManualResetStaysSetUntilReset)
{
    Event e(true);
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));  // not consumed
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(10));
}

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    Event e(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (e.Wait(2000))
                ++released;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.Set();
    while (e.IsSet())  // let a waiter take the first before the second comes
        std::this_thread::yield();
    e.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);  // two sets, two waiters released, the third timed out
    EXPECT_FALSE(e.IsSet());
}

TEST(Event, WaitAnyGivesTheLowestSetIndexAndConsumesOnlyIt)
{
    Event quit(true), a(false), b(false);
    a.Set();
    b.Set();
    EXPECT_EQ(WaitAny({&quit, &a, &b}, 0), 1);
    EXPECT_TRUE(b.IsSet());
    EXPECT_EQ(WaitAny({&quit, &a, &b}, 0), 2);
    EXPECT_EQ(WaitAny({&quit, &a, &b}, 20), kWaitTimeout);
}

TEST(Event, WaitAnyWakesWhenAnotherThreadSets)
{
    Event quit(true), reply(true);
    const auto start = std::chrono::steady_clock::now();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        quit.Set();
    });
    EXPECT_EQ(WaitAny({&reply, &quit}, 5000), 1);
    setter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(Event, ManySettersAndWaitersNeverLoseASet)
{
    // Each Set of an auto-reset event that finds a waiter releases exactly one; with waits that retry until
    // their own count is reached, every set must be observed.
    Event e(false);
    constexpr int kRounds = 2000;
    std::atomic<int> taken{0};
    std::thread waiter([&] {
        while (taken < kRounds)
            if (e.Wait(1000))
                ++taken;
            else
                break;
    });
    for (int i = 0; i < kRounds; ++i) {
        while (e.IsSet())
            std::this_thread::yield();
        e.Set();
    }
    waiter.join();
    EXPECT_EQ(taken.load(), kRounds);
}
