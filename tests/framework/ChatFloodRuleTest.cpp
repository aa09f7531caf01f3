/*
 * Drives the flood rule with a fake clock: one send is recorded, the clock moves, and the next try
 * may pass only from 2000 ticks on.
 */
#include "framework/ChatFloodRule.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(ChatFloodRule, SendsAreTwoSecondsApartAndTheFirstIsFree)
{
    struct Case {
        const char* name;
        std::uint32_t first; // tick of the first send
        std::uint32_t later; // tick of the next try
        bool allowed;
    } cases[] = {
        {"within the interval", 5000, 6999, false},
        {"at the interval", 5000, 7000, true},
        {"long after", 5000, 90000, true},
        {"first send at tick 0 still counts", 0, 1999, false},
        {"across the tick's wrap-around", 0xFFFFFF00u, 0x00000500u, false},
        {"across the wrap, long enough", 0xFFFFFF00u, 0x000007D0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t now = c.first;
        // The lambda holds now by reference, so assigning it moves the clock.
        ChatFloodRule rule([&now] { return now; });
        EXPECT_TRUE(rule.MaySend()); // nothing sent yet, whatever the clock says
        EXPECT_FALSE(rule.LastSend().has_value());
        rule.Sent();
        EXPECT_EQ(rule.LastSend(), c.first);
        now = c.later;
        // Elapsed time has to be an unsigned difference: from 0xFFFFFF00 to 0x500 is 1536 ticks,
        // to 0x7D0 it is 2256.
        EXPECT_EQ(rule.MaySend(), c.allowed);
    }
}
