/*
 * Checks a growable byte queue: bytes are added at either end, read or dropped from the front, and
 * cut at the back. Size and capacity are tested apart, since capacity grows in steps of 1024 and
 * stays when bytes leave. Refused calls must leave the content as it was. Several tests use
 * counting byte patterns, so a block that moved to the wrong place shows up in the comparison.
 */
#include "transport/CDataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A new buffer has no block and GetAt(0) is null, so the empty case returns before a string is
// built from the pointer.
std::string Held(const CDataBuffer& b)
{
    if (b.GetSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(b.GetAt(0)), b.GetSize());
}

// Counts up from first and wraps after 255, so the pattern repeats every 256 bytes.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

} // namespace

TEST(CDataBuffer, NewBufferHoldsNothing)
{
    CDataBuffer b;
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(b.GetCapacity(), 0u);
    EXPECT_EQ(b.GetAt(0), nullptr);
    EXPECT_EQ(b.Discard(0), 0u);
    char out[4];
    EXPECT_EQ(b.ReadFront(out, 0), 0u);
}

TEST(CDataBuffer, GrowsInWholeKilobytes)
{
    struct Case {
        std::uint32_t append;
        std::uint32_t capacity;
    };
    // The size is rounded up to the next multiple of 1024, and an exact fit stays: 1024 keeps
    // 1024, 1025 takes 2048, and 70000 takes 69 * 1024 = 70656.
    const Case cases[] = {{1, 1024}, {1023, 1024}, {1024, 1024}, {1025, 2048}, {4000, 4096}, {70000, 70656}};
    for (const Case& c : cases) {
        CDataBuffer b;
        const auto data = Bytes(c.append);
        EXPECT_EQ(b.Append(data.data(), c.append), c.append);
        EXPECT_EQ(b.GetSize(), c.append);
        EXPECT_EQ(b.GetCapacity(), c.capacity) << c.append;
        EXPECT_EQ(0, std::memcmp(b.GetAt(0), data.data(), c.append));
    }
}

TEST(CDataBuffer, ReserveFitAndClear)
{
    CDataBuffer b;
    EXPECT_EQ(b.Reserve(1), 1024u);
    EXPECT_EQ(b.Reserve(10), 1024u); // never below the current capacity
    EXPECT_EQ(b.Reserve(3000), 3072u);
    EXPECT_EQ(b.Fit(100), 3072u); // never shrinks
    const auto data = Bytes(3000);
    b.Append(data.data(), 3000);
    EXPECT_EQ(b.Fit(3050), 3072u); // room enough already
    // The argument is the total size wanted, not the extra room: 3500 rounds up to 4096, whereas
    // 3000 held plus 3500 more would need 7168.
    EXPECT_EQ(b.Fit(3500), 4096u);
    EXPECT_EQ(b.Fit(2000), 4096u); // fewer bytes wanted than held: no move
    EXPECT_EQ(Held(b), std::string(data.begin(), data.end()));
    b.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
    // Clearing drops the bytes but keeps the block for reuse.
    EXPECT_EQ(b.GetCapacity(), 4096u);

    CDataBuffer fresh;
    fresh.Clear(); // an emptied buffer always has a block
    EXPECT_EQ(fresh.GetCapacity(), 1024u);
    EXPECT_NE(fresh.GetAt(0), nullptr);
}

TEST(CDataBuffer, SizesThatCannotBeHeldFailWithoutChange)
{
    CDataBuffer b;
    // One byte above the limit is refused with 0, and the buffer still has no block afterwards.
    EXPECT_EQ(b.Reserve(CDataBuffer::kMaxCapacity + 1), 0u);
    EXPECT_EQ(b.Reserve(0xFFFFFFFFu), 0u);
    EXPECT_EQ(b.Fit(0xFFFFFFFFu), 0u);
    EXPECT_EQ(b.GetCapacity(), 0u);

    b.Append("abc", 3);
    // A count that would make size + n wrap past 2^32 must not reach the copy.
    EXPECT_EQ(b.Append("x", 0xFFFFFFFEu), 0u);
    EXPECT_EQ(b.Prepend("x", 0xFFFFFFFFu), 0u);
    EXPECT_EQ(b.Append(nullptr, 5), 0u);
    EXPECT_EQ(b.Prepend(nullptr, 5), 0u);
    EXPECT_EQ(Held(b), "abc");
    EXPECT_EQ(b.GetCapacity(), 1024u);
}

TEST(CDataBuffer, PrependKeepsOldBytesBehind)
{
    CDataBuffer b;
    b.Append("world", 5);
    EXPECT_EQ(b.Prepend("hello ", 6), 6u);
    EXPECT_EQ(Held(b), "hello world");

    // Content longer than the prefix overlaps its own new place; it must move intact, also across a regrowth.
    CDataBuffer big;
    // 1020 bytes fit in the first 1024, but 10 more make 1030, so the prepend has to grow to 2048
    // and shift the content by 10.
    const auto body = Bytes(1020, 7);
    big.Append(body.data(), 1020);
    const auto head = Bytes(10, 200);
    big.Prepend(head.data(), 10);
    ASSERT_EQ(big.GetSize(), 1030u);
    EXPECT_EQ(big.GetCapacity(), 2048u);
    EXPECT_EQ(0, std::memcmp(big.GetAt(0), head.data(), 10));
    EXPECT_EQ(0, std::memcmp(big.GetAt(10), body.data(), 1020));
}

TEST(CDataBuffer, BytesTakenFromItselfSurviveAMove)
{
    CDataBuffer b;
    const auto data = Bytes(1000);
    b.Append(data.data(), 1000);
    // 1000 + 1000 bytes need a new block: the source lies in the old one.
    EXPECT_EQ(b.Append(b.GetAt(0), 1000), 1000u);
    EXPECT_EQ(0, std::memcmp(b.GetAt(1000), data.data(), 1000));
    // 2000 + 300 bytes exceed the 2048 available, so the block has to grow again. Offset 1500 lies
    // 500 bytes into the second copy, which is why the new front must equal data from 500 on.
    EXPECT_EQ(b.Prepend(b.GetAt(1500), 300), 300u);
    EXPECT_EQ(0, std::memcmp(b.GetAt(0), data.data() + 500, 300));
    EXPECT_EQ(0, std::memcmp(b.GetAt(300), data.data(), 1000));
}

TEST(CDataBuffer, DiscardAndReadFrontLimits)
{
    struct Case {
        std::uint32_t held;
        std::uint32_t n;
        std::uint32_t result;
        std::uint32_t left;
    };
    // Capacity 1024 for every case.
    const Case cases[] = {
        {10, 4, 4, 6},   // the first n bytes
        {10, 10, 10, 0}, // all of them
        {3, 5, 3, 0},    // n above the size: everything
        {3, 1024, 3, 0}, // n up to the capacity still counts as above the size
        {3, 2000, 0, 3}, // n above the capacity: nothing
        {10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        // Values start at 1, so the bytes cannot be mistaken for zeros or for the 0xEE filler used
        // below.
        const auto data = Bytes(c.held, 1);
        CDataBuffer d;
        d.Append(data.data(), c.held);
        EXPECT_EQ(d.Discard(c.n), c.result) << c.held << " " << c.n;
        EXPECT_EQ(d.GetSize(), c.left);
        if (c.left > 0) {
            // What remains is the tail: with 10 held and 4 dropped, the comparison starts at the
            // fifth byte.
            EXPECT_EQ(0, std::memcmp(d.GetAt(0), data.data() + (c.held - c.left), c.left));
        }

        CDataBuffer r;
        r.Append(data.data(), c.held);
        // Larger than the biggest count asked for, 2000, so even a read that ignored the size held
        // would stay inside and be caught by the filler.
        std::vector<std::uint8_t> out(2048, 0xEE);
        EXPECT_EQ(r.ReadFront(out.data(), c.n), c.result);
        EXPECT_EQ(r.GetSize(), c.left);
        EXPECT_EQ(0, std::memcmp(out.data(), data.data(), c.result));
        // Nothing beyond the bytes held is handed out.
        for (std::size_t i = c.result; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "byte " << i << " written for " << c.held << "/" << c.n;
    }
}

TEST(CDataBuffer, TruncateKeepsTheFirstBytes)
{
    const auto data = Bytes(10, 1);
    // Unlike Discard, a count above the capacity is no special case: 5000 keeps all 10 bytes, just
    // as 11 does.
    for (const std::uint32_t n : {0u, 4u, 10u, 11u, 5000u}) {
        CDataBuffer b;
        b.Append(data.data(), 10);
        const std::uint32_t kept = n < 10 ? n : 10;
        EXPECT_EQ(b.Truncate(n), kept) << n;
        EXPECT_EQ(Held(b), std::string(data.begin(), data.begin() + kept)) << n;
        EXPECT_EQ(b.GetCapacity(), 1024u) << n;
    }
    CDataBuffer empty;
    EXPECT_EQ(empty.Truncate(3), 0u);
}

TEST(CDataBuffer, ReadFrontWithoutDestinationKeepsTheBytes)
{
    CDataBuffer b;
    b.Append("abcd", 4);
    // Without a destination nothing is copied, so nothing may be removed either; otherwise the two
    // bytes would be lost.
    EXPECT_EQ(b.ReadFront(nullptr, 2), 0u);
    EXPECT_EQ(Held(b), "abcd");
}

TEST(CDataBuffer, GetAtStaysInsideTheBytesHeld)
{
    CDataBuffer b;
    b.Append("abcd", 4);
    EXPECT_EQ(*b.GetAt(3), 'd');
    EXPECT_EQ(b.GetAt(4), b.GetAt(0) + 4); // one past the end, for appending callers
    // The limit is the size, not the capacity: 1024 bytes are allocated, but offset 5 is already
    // out of range with 4 held.
    EXPECT_EQ(b.GetAt(5), nullptr);
    // The const reference selects the const form of GetAt, which must keep the same limit.
    const CDataBuffer& cb = b;
    EXPECT_EQ(cb.GetAt(5), nullptr);
}

TEST(CDataBuffer, StreamOfAppendsAndReadsKeepsOrder)
{
    CDataBuffer b;
    std::string expected;
    std::string got;
    for (int round = 0; round < 200; ++round) {
        // Chunk lengths lie between 1 and 1500: round 40 gives 1481, round 41 wraps to 18. The
        // letter changes with the round, so chunks out of order would show.
        std::string chunk(static_cast<std::size_t>(round * 37 % 1500 + 1), static_cast<char>('a' + round % 26));
        b.Append(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
        expected += chunk;
        char out[700];
        // At most 699 bytes are asked for, which fits out and stays below the smallest capacity of
        // 1024. The rule that refuses counts above the capacity therefore never applies, and a
        // short buffer just gives what it has.
        const std::uint32_t n = b.ReadFront(out, static_cast<std::uint32_t>(round * 13 % sizeof out));
        got.append(out, n);
    }
    // Whatever was not read yet completes the stream; read and held bytes together must equal
    // everything appended.
    got += Held(b);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(b.GetCapacity() % 1024, 0u);
}
