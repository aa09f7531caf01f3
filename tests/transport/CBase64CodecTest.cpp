/*
 * Checks Base64 in both directions, through the text calls and the byte calls. Encoding to text
 * inserts line breaks while encoding to bytes does not, so the unbroken form serves as the
 * reference for the broken one. Both decoders are held to the same rules on skipped characters,
 * "=" and bad input. Outputs are often filled beforehand, which shows that a call replaces the old
 * content rather than adding to it.
 */
#include "transport/CBase64Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> V(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::string S(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

} // namespace

TEST(CBase64Codec, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    CBase64Codec codec;
    for (const auto& [plain, encoded] : cases) {
        // Old content must vanish, also for the empty input, where a codec that only appends would
        // leave "stale" behind.
        std::string text = "stale";
        EXPECT_EQ(codec.Base64EncodeText(V(plain), text), 1);
        EXPECT_EQ(text, encoded);
        std::vector<std::uint8_t> chars = V("stale");
        EXPECT_EQ(codec.Base64EncodeBytes(V(plain), chars), 1);
        EXPECT_EQ(S(chars), encoded);
        std::vector<std::uint8_t> bytes = V("stale");
        EXPECT_EQ(codec.Base64DecodeText(encoded, bytes), 1) << encoded;
        EXPECT_EQ(S(bytes), plain);
        EXPECT_EQ(codec.Base64DecodeBytes(V(encoded), bytes), 1) << encoded;
        EXPECT_EQ(S(bytes), plain);
    }
}

TEST(CBase64Codec, TextBreaksLinesAfter72Characters)
{
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> lines; // characters per line; a CR LF follows every full line
        std::size_t tail;               // characters after the last CR LF
    };
    // 72 characters are 18 groups of 4, or 54 bytes. 53 bytes also need 18 groups, 57 need 19 (72
    // + 4), and 110 need 37 (144 + 4). A full last line still gets its CR LF, hence a tail of 0.
    const Case cases[] = {
        {53, {72}, 0}, // the padded last group completes the line
        {54, {72}, 0}, {57, {72}, 4}, {108, {72, 72}, 0}, {110, {72, 72}, 4}, {20, {}, 28},
    };
    CBase64Codec codec;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data(c.bytes);
        for (std::size_t i = 0; i < c.bytes; ++i)
            data[i] = static_cast<std::uint8_t>(i * 31 + 5);
        std::string text;
        codec.Base64EncodeText(data, text);
        std::string expected;
        std::vector<std::uint8_t> flat;
        // The byte form has no line breaks; cutting it at the expected widths and adding CR LF
        // gives the text to compare with.
        codec.Base64EncodeBytes(data, flat);
        std::size_t at = 0;
        for (std::size_t n : c.lines) {
            expected += S(flat).substr(at, n) + "\r\n";
            at += n;
        }
        // Checks the table row itself: what is left after the full lines must be the stated tail.
        ASSERT_EQ(flat.size() - at, c.tail) << c.bytes;
        expected += S(flat).substr(at);
        EXPECT_EQ(text, expected) << c.bytes;
        // The broken text decodes to the same bytes.
        std::vector<std::uint8_t> back;
        EXPECT_EQ(codec.Base64DecodeText(text, back), 1);
        EXPECT_EQ(back, data);
    }
}

TEST(CBase64Codec, DecodingRules)
{
    struct Case {
        std::string input;
        int result;
        std::string bytes;
    };
    // At "=", a group with two characters yields one byte and one with three yields two; a lone
    // character is dropped, so "Zm9vZ=" is just "foo". Running out of input inside a group without
    // "=" is a failure, and then the bytes already decoded are dropped too: "Zm9vY" gives nothing,
    // not "foo".
    const Case cases[] = {
        {"Zm9v\r\n Ym\tFy", 1, "foobar"}, // TAB, LF, CR and blanks are skipped
        {"Zm8=", 1, "fo"},
        {"Zg==trailing garbage!", 1, "f"}, // "=" ends the data
        {"Zm9vZg=", 1, "foof"},
        {"Zm9v=Zm9v", 1, "foo"},   // "=" first in a group
        {"Zm9vZ=", 1, "foo"},      // "=" second in a group
        {"Zm9vYmFy", 1, "foobar"}, // ends at a group boundary without "="
        {"Zm9*", 0, ""},           // outside the alphabet
        {"Zm9v-Zm9v", 0, ""},
        {"Zm9vY", 0, ""}, // ends inside a group
        {"Zm9vYmF", 0, ""},
        {"   ", 1, ""},
        {std::string("Zm\0v", 4), 0, ""},
        {"Zm9v\xC4\xE3", 0, ""}, // GBK bytes are outside the alphabet, never a negative index
        {"\xFF\xFF\xFF\xFF", 0, ""},
    };
    CBase64Codec codec;
    for (const Case& c : cases) {
        // A failed decode must empty the output, so this text may not survive in the rows with
        // result 0.
        std::vector<std::uint8_t> bytes = V("left over");
        EXPECT_EQ(codec.Base64DecodeText(c.input, bytes), c.result) << c.input;
        EXPECT_EQ(S(bytes), c.bytes) << c.input;
        EXPECT_EQ(codec.Base64DecodeBytes(V(c.input), bytes), c.result) << c.input;
        EXPECT_EQ(S(bytes), c.bytes) << c.input;
    }
}

TEST(CBase64Codec, DecodeTable)
{
    CBase64Codec codec;
    EXPECT_EQ(codec.DecodeValue('A'), 0);
    EXPECT_EQ(codec.DecodeValue('z'), 51);
    EXPECT_EQ(codec.DecodeValue('+'), 62);
    EXPECT_EQ(codec.DecodeValue('/'), 63);
    for (unsigned char c : {'\t', '\n', '\r', ' '})
        EXPECT_EQ(codec.DecodeValue(c), CBase64Codec::kSkip);
    // "=" has the same table value as "-", though one ends the data and the other fails it, so a
    // decoder cannot tell them apart by this value alone. "-" and "_" belong to the URL-safe
    // alphabet, which is not accepted.
    for (unsigned char c : {'\0', '=', '-', '_', '\x80', '\xFF'})
        EXPECT_EQ(codec.DecodeValue(c), CBase64Codec::kInvalid) << int(c);
}

TEST(CBase64Codec, RandomRoundTrips)
{
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 rng(4648);
    CBase64Codec codec;
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 600 bytes. The round % 7 part varies the remainder by 3, so whole,
        // one-byte and two-byte last groups all occur.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(round * 3 + round % 7));
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        std::string text;
        codec.Base64EncodeText(data, text);
        std::vector<std::uint8_t> chars;
        codec.Base64EncodeBytes(data, chars);
        std::vector<std::uint8_t> back;
        ASSERT_EQ(codec.Base64DecodeText(text, back), 1);
        ASSERT_EQ(back, data);
        ASSERT_EQ(codec.Base64DecodeBytes(chars, back), 1);
        ASSERT_EQ(back, data);
    }
}
