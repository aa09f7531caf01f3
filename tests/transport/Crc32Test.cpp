/*
 * Checks the CRC-32 code from its parts upwards: bit reflection, the lookup table, known sums, a
 * sum carried across two pieces, and zlib as the reference. BuildCrcTable has to fill a table
 * before UpdateCrc or ComputeCrc32 reads it. UpdateCrc passes the raw register on, while
 * ComputeCrc32 returns the finished, inverted sum.
 */
#include "transport/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

TEST(Crc32, ReflectBits)
{
    EXPECT_EQ(ReflectBits(0x01, 8), 0x80u);
    EXPECT_EQ(ReflectBits(0xF0, 8), 0x0Fu);
    EXPECT_EQ(ReflectBits(0x1F3, 8), 0xCFu); // only the low n bits count
    EXPECT_EQ(ReflectBits(0x04C11DB7u, 32), 0xEDB88320u);
    EXPECT_EQ(ReflectBits(0x5, 3), 0x5u);
    EXPECT_EQ(ReflectBits(0x6, 3), 0x3u);
    EXPECT_EQ(ReflectBits(0x80000001u, 1), 0x1u);
    EXPECT_EQ(ReflectBits(0xFFFFFFFFu, 0), 0u);
    EXPECT_EQ(ReflectBits(0x12345678u, 32), 0x1E6A2C48u);
}

TEST(Crc32, TableIsTheReflectedIeeeTable)
{
    std::uint32_t table[kCrcTableSize];
    BuildCrcTable(table);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    // Entry 128 is the reflected polynomial itself: seven shifts bring the single bit of 0x80 to
    // the bottom, and the eighth drops it and XORs the polynomial in.
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(Crc32, KnownValues)
{
    std::uint32_t table[kCrcTableSize];
    BuildCrcTable(table);
    struct Case {
        std::string data;
        std::uint32_t crc;
    };
    // The zero byte needs the count constructor, because a literal holding just a NUL would
    // convert to an empty string.
    const Case cases[] = {
        {"123456789", 0xCBF43926u},
        {std::string(1, '\0'), 0xD202EF8Du},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeCrc32(table, c.data.data(), c.data.size()), c.crc) << c.data;
    EXPECT_EQ(ComputeCrc32(table, nullptr, 9), 0u);
    EXPECT_EQ(ComputeCrc32(table, "123456789", 0), 0u);
}

TEST(Crc32, RunningValueSplitsAnywhere)
{
    std::uint32_t table[kCrcTableSize];
    BuildCrcTable(table);
    const std::string data = "123456789";
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        // The register starts as all ones and is inverted once, after the second piece. Cuts 0 and
        // 9 make one piece empty, which must leave the register as it was.
        std::uint32_t v = UpdateCrc(table, data.data(), cut, 0xFFFFFFFFu);
        v = UpdateCrc(table, data.data() + cut, data.size() - cut, v);
        EXPECT_EQ(~v, 0xCBF43926u) << cut;
    }
}

TEST(Crc32, MatchesZlibOnRandomBuffers)
{
    std::uint32_t table[kCrcTableSize];
    BuildCrcTable(table);
    std::mt19937 rng(20240305);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(1, 9000);
    for (int round = 0; round < 300; ++round) {
        // Rounds 0 to 63 cover each length from 1 to 64; later rounds draw up to 9000.
        std::vector<unsigned char> data(round < 64 ? static_cast<std::size_t>(round + 1) : length(rng));
        for (auto& b : data)
            b = static_cast<unsigned char>(byte(rng));
        const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
        ASSERT_EQ(ComputeCrc32(table, data.data(), data.size()), static_cast<std::uint32_t>(expected))
            << "length " << data.size();
    }
}
