/*
 * Reads a 16-byte record from input that is too long, too short and null, reusing one variable so
 * that leftovers of an earlier read would show.
 */
#include "framework/RoomRecords.h"

#include <gtest/gtest.h>

TEST(RoomRecords, ReadRecordTakesAtMostTheRecordAndZeroesTheRest)
{
    unsigned char bytes[300];
    for (int i = 0; i < 300; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    RequestHead head;
    EXPECT_EQ(ReadRecord(head, bytes, 300), 16u);
    EXPECT_EQ(head.roomId, 0x07060504);
    EXPECT_EQ(ReadRecord(head, bytes, 6), 6u);
    EXPECT_EQ(head.userId, 0x03020100);
    // Only bytes 4 and 5 of this field arrive; its upper half must be zeroed, giving 0x00000504.
    EXPECT_EQ(head.roomId, 0x0504);
    EXPECT_EQ(head.chairNo, 0);
    EXPECT_EQ(ReadRecord(head, nullptr, 10), 0u);
    EXPECT_EQ(head.userId, 0);
}
