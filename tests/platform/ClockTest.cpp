/*
 * Checks weekday arithmetic, the replaceable clocks and the random byte source. A hook stays in
 * force after the call that sets it, so each test here ends its use by passing an empty hook;
 * otherwise later code in the same process would still get the fake value.
 */
#include "platform/Clock.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

TEST(Clock, WeekdayOfKnownDates)
{
    EXPECT_EQ(WeekdayOf(2024, 3, 5), 2);   // Tuesday
    EXPECT_EQ(WeekdayOf(2000, 1, 1), 6);   // Saturday
    EXPECT_EQ(WeekdayOf(2026, 12, 18), 5); // Friday
}

TEST(Clock, HooksReplaceAndRestore)
{
    // The value needs more than 32 bits: MonotonicMs gives it whole, while GetTickCountMs keeps
    // only the low 32 bits, so 0x100000005 becomes 5.
    SetMonotonicHook([] { return std::uint64_t{0x100000005}; });
    EXPECT_EQ(MonotonicMs(), 0x100000005u);
    EXPECT_EQ(GetTickCountMs(), 5u);
    SetMonotonicHook({});
    EXPECT_NE(MonotonicMs(), 0x100000005u);

    SetLocalTimeHook([] { return LocalTime{2024, 3, 5, 7, 8, 9, 0, 2}; });
    EXPECT_EQ(GetLocalTimeNow().minute, 8);
    SetLocalTimeHook({});
    EXPECT_GE(GetLocalTimeNow().year, 2024);

    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = UnixTimeNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
    SetUnixTimeHook([] { return std::int64_t{1800000000}; });
    EXPECT_EQ(UnixTimeNow(), 1800000000);
    SetUnixTimeHook({});
    EXPECT_LE(UnixTimeNow(), static_cast<std::int64_t>(std::time(nullptr)) + 5);
}

TEST(Random, FillsAndReportsFailure)
{
    unsigned char a[64] = {}, b[64] = {};
    ASSERT_TRUE(GetRandomBytes(a, sizeof a));
    ASSERT_TRUE(GetRandomBytes(b, sizeof b));
    // Two independent 64-byte draws are practically never equal.
    EXPECT_NE(0, memcmp(a, b, sizeof a));
    SetRandomHook([](void*, std::size_t) { return false; });
    EXPECT_FALSE(GetRandomBytes(a, 1));
    SetRandomHook({});
}
