// The bounded reader of server bodies: every read stays inside the body, whatever the offsets and counts say.
#include "framework/BodyReader.h"
#include "framework/RoomRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BodyReader, WordsTextsAndChairs)
{
    // Words are read low byte first: the first four bytes give 0x84030201, which is negative as a
    // signed word and therefore no chair.
    const unsigned char b[] = {0x01, 0x02, 0x03, 0x84, 'a', 'b', 0, 'c', 7, 0, 0, 0, 'x', 'y'};
    const BodyReader r(b, sizeof b);
    // At offset 11 just three bytes are left, so the word is 0, yet the chair is -1: an unreadable
    // word must not pass for chair 0. Offset -2 as a size_t is the wrap-around case, where offset
    // + 4 would come to 2 and look as if it were inside the body.
    const struct {
        std::size_t offset;
        std::int32_t word;
        int chair;
    } words[] = {
        {0, static_cast<std::int32_t>(0x84030201u), -1},
        {8, 7, 7},
        {10, 0x79780000, -1},
        {11, 0, -1},
        {12, 0, -1},
        {1000, 0, -1},
        {static_cast<std::size_t>(-2), 0, -1},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.offset);
        EXPECT_EQ(r.Word(w.offset), w.word);
        EXPECT_EQ(r.Chair(w.offset), w.chair);
    }
    // A text ends at whichever comes first: a NUL, the width of the field or the end of the body.
    // Offset 6 is itself a NUL, and offsets 14 and 99 lie outside the 14 bytes, so these three
    // give an empty text.
    const struct {
        std::size_t offset;
        std::size_t field;
        std::string text;
    } texts[] = {
        {4, 32, "ab"}, {4, 1, "a"}, {7, 1, "c"}, {12, 32, "xy"}, // ends at the body's end, no NUL needed
        {13, 5, "y"},  {14, 5, ""}, {99, 5, ""}, {6, 5, ""},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.offset);
        EXPECT_EQ(r.Text(t.offset, t.field), t.text);
    }
    const BodyReader none(nullptr, 100); // a length without bytes is an empty body
    EXPECT_EQ(none.Length(), 0u);
    EXPECT_EQ(none.Word(0), 0);
    EXPECT_EQ(none.Text(0), "");
    // Bytes 4 to 11 are read low byte first across both words. At offset 7 a 64-bit value would
    // need byte 14, one past the end, and so it reads as 0.
    EXPECT_EQ(BodyReader(b, sizeof b).Int64(4), static_cast<std::int64_t>(0x0000000763006261ull));
    EXPECT_EQ(BodyReader(b, sizeof b).Int64(7), 0);
}

TEST(BodyReader, CopiesAndCounts)
{
    std::vector<unsigned char> body(20);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i + 1);
    const BodyReader r(body.data(), body.size());
    RequestHead head;
    // The 0xEE filling makes a zero afterwards mean that Copy wrote it, not that it was there
    // before.
    std::memset(&head, 0xEE, sizeof head);
    EXPECT_EQ(r.Copy(12, head), 8u); // 8 bytes left: the rest of the record is zero
    EXPECT_EQ(head.userId, 0x100F0E0D);
    EXPECT_EQ(head.roomId, 0x14131211);
    EXPECT_EQ(head.tableNo, 0);
    EXPECT_EQ(head.chairNo, 0);
    EXPECT_EQ(r.Copy(40, head), 0u);
    EXPECT_EQ(head.userId, 0);

    // The result is the smallest of the count, the limit and the entries that fit. Count 5 from
    // offset 4 with 4-byte entries gives (20 - 4) / 4 = 4; from offset 17 three bytes are left,
    // which hold no entry. A negative count, a start past the end and an entry size of zero give
    // 0, the last without a division by zero.
    const struct {
        std::int32_t count;
        std::size_t first;
        std::size_t entry;
        int limit;
        int expected;
    } counts[] = {
        {3, 4, 4, 8, 3},  {5, 4, 4, 8, 4},  {100, 4, 4, 2, 2}, {-1, 4, 4, 8, 0}, {0x7FFFFFFF, 0, 1, 0x7FFFFFFF, 20},
        {1, 20, 4, 8, 0}, {1, 17, 4, 8, 0}, {1, 16, 4, 8, 1},  {1, 99, 4, 8, 0}, {2, 0, 0, 8, 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(r.FitCount(c.count, c.first, c.entry, c.limit), c.expected);
    }
}

} // namespace
