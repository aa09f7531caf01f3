/*
 * Checks MD5 against the published test suite, fed whole and byte by byte, and against itself for
 * messages cut at every position. Each run goes MD5Init, any number of MD5Update calls, then
 * MD5Final, after which the digest can be read from the context. A context can be used again once
 * MD5Init has reset it.
 */
#include "transport/Md5.h"

#include "transport/Utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string DigestHex(const MD5Context& c)
{
    std::string hex;
    BytesToHex(c.digest, 16, hex);
    return hex;
}

struct Vector {
    std::string input;
    const char* digest;
};

// RFC 1321, appendix A.5.
const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(Md5, Rfc1321SuiteInOneCall)
{
    for (const Vector& v : kSuite) {
        MD5Context c;
        MD5Init(&c);
        MD5Update(&c, v.input.data(), v.input.size());
        MD5Final(&c);
        EXPECT_EQ(DigestHex(c), v.digest) << v.input;
    }
}

TEST(Md5, Rfc1321SuiteByteByByte)
{
    for (const Vector& v : kSuite) {
        MD5Context c;
        MD5Init(&c);
        // MD5Update returns how many bytes wait in the unfinished block: the 80-byte message gives
        // 0 after byte 64 and ends at 16.
        for (std::size_t i = 0; i < v.input.size(); ++i)
            EXPECT_EQ(MD5Update(&c, v.input.data() + i, 1), (i + 1) % 64);
        MD5Final(&c);
        EXPECT_EQ(DigestHex(c), v.digest) << v.input;
    }
}

TEST(Md5, SplitsAroundTheBlockAndFillBoundaries)
{
    // Lengths where the fill needs one or two blocks, cut at every place; all give the one-call digest.
    for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
        // The fill takes at least 9 bytes, a marker byte and an 8-byte length. So 55 bytes still
        // close in one block (55 + 9 = 64) while 56 need a second, and 119 and 120 are the same
        // edge one block later.
        std::string data(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            data[i] = static_cast<char>('a' + i % 26);
        MD5Context whole;
        MD5Init(&whole);
        MD5Update(&whole, data.data(), data.size());
        MD5Final(&whole);
        for (std::size_t cut = 0; cut <= length; ++cut) {
            MD5Context c;
            MD5Init(&c);
            MD5Update(&c, data.data(), cut);
            // The result depends on the total alone: for 65 bytes it is 1, wherever the cut falls.
            EXPECT_EQ(MD5Update(&c, data.data() + cut, length - cut), length % 64);
            MD5Final(&c);
            ASSERT_EQ(DigestHex(c), DigestHex(whole)) << length << " cut at " << cut;
        }
    }
}

TEST(Md5, StartStateAndCount)
{
    MD5Context c;
    const std::uint32_t start[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    MD5Init(&c, start); // the RFC start values given explicitly
    MD5Update(&c, "abc", 3);
    // The count is kept in bits: 3 bytes x 8 = 24.
    EXPECT_EQ(c.count[0], 24u);
    EXPECT_EQ(c.count[1], 0u);
    MD5Final(&c);
    EXPECT_EQ(DigestHex(c), "900150983cd24fb0d6963f7d28e17f72");

    const std::uint32_t other[4] = {1, 2, 3, 4};
    MD5Init(&c, other);
    // No data is added, so a digest equal to that of the empty message would mean that the given
    // start values were ignored.
    MD5Final(&c);
    EXPECT_NE(DigestHex(c), "d41d8cd98f00b204e9800998ecf8427e");
}
