/*
 * Checks the AES block cipher against published test vectors, then the ECB helpers on top of it
 * for lengths, zero fill and refusals. Hex text becomes bytes through Hex, a CAesCipher is given
 * its key before blocks run, and results are compared as text through ToHex or byte by byte. The
 * ECB helpers report a length that is not the number of bytes they write, so the tests pin the two
 * separately and use filler bytes to show where writing stopped. Ciphers and buffers are local to
 * a test; only the key text is shared.
 */
#include "transport/CAesCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two digits make one byte, so "2b7e" gives 0x2b, 0x7e. The i + 1 bound drops an odd last digit,
// and a pair such as "zz" makes std::stoul throw.
std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::uint8_t* p, std::size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        // High half first, so 0xc4 becomes "c4" and the text can be compared with the lower-case
        // vectors as it stands.
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Bytes 00 to 1f. A byte takes two characters, so the first 32 characters are a 128-bit key, the
// first 48 a 192-bit key and all 64 a 256-bit key.
const std::string kFipsKey32 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

} // namespace

TEST(CAesCipher, KnownAnswers)
{
    struct Case {
        const char* name;
        std::string key;
        int bits;
        std::string plain;
        std::string cipher;
    };
    const Case cases[] = {
        {"FIPS-197 C.1", kFipsKey32.substr(0, 32), 128, "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"FIPS-197 C.2", kFipsKey32.substr(0, 48), 192, "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"FIPS-197 C.3", kFipsKey32, 256, "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {"FIPS-197 B", "2b7e151628aed2a6abf7158809cf4f3c", 128, "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const Case& c : cases) {
        CAesCipher aes;
        // The vector from Hex dies at the end of this statement, so the block calls below run with
        // the caller's key buffer already gone.
        ASSERT_TRUE(aes.AesSetKey(Hex(c.key).data(), c.bits)) << c.name;
        const auto plain = Hex(c.plain);
        std::uint8_t out[16];
        aes.AesEncryptBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher) << c.name;
        std::uint8_t back[16];
        aes.AesDecryptBlock(out, back);
        EXPECT_EQ(ToHex(back, 16), c.plain) << c.name;
    }
}

TEST(CAesCipher, Sp800_38aEcbAes128)
{
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string expected = "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
                                 "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4";
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(key.data(), 128));
    // 0xAA prints as "aa", which is why an untouched block reads as 32 times the letter a below.
    std::vector<std::uint8_t> out(80, 0xAA);
    std::uint32_t length = 0;
    // Four blocks go in and four come out, yet the reported length is 80: an input that ends on a
    // block boundary is reported with one block more.
    ASSERT_TRUE(AesEcbEncrypt(aes, plain.data(), 64, out.data(), 80, &length));
    EXPECT_EQ(length, 80u);
    EXPECT_EQ(ToHex(out.data(), 64), expected);
    // The reported extra block is left as the caller provided it.
    EXPECT_EQ(ToHex(out.data() + 64, 16), std::string(32, 'a'));

    std::vector<std::uint8_t> back(64);
    // Room for 64 bytes is enough although 80 are reported; capacity is measured against the bytes
    // written, not against the report.
    ASSERT_TRUE(AesEcbDecrypt(aes, out.data(), 64, back.data(), 64, &length));
    EXPECT_EQ(length, 80u);
    EXPECT_EQ(back, plain);
}

TEST(CAesCipher, KeyLengthsByRange)
{
    const auto key = Hex(kFipsKey32);
    // The cases fit a length rounded up to 32-bit words, with 4, 6 or 8 words accepted: 97 and 128
    // give 4, 129 and 160 give 5 and are refused, 161 gives 6, 225 gives 8, 257 gives 9.
    const struct {
        int bits;
        bool ok;
    } cases[] = {{96, false},  {97, true},   {128, true}, {129, false}, {160, false}, {161, true}, {192, true},
                 {193, false}, {224, false}, {225, true}, {256, true},  {257, false}, {0, false},  {-128, false}};
    for (const auto& c : cases) {
        CAesCipher aes;
        EXPECT_EQ(aes.AesSetKey(key.data(), c.bits) != 0, c.ok) << c.bits;
        EXPECT_EQ(aes.HasKey(), c.ok) << c.bits;
    }
    // 97 bits take the same 16 key bytes as 128.
    CAesCipher a, b;
    a.AesSetKey(key.data(), 97);
    b.AesSetKey(key.data(), 128);
    std::uint8_t in[16] = {}, oa[16], ob[16];
    a.AesEncryptBlock(in, oa);
    b.AesEncryptBlock(in, ob);
    EXPECT_EQ(0, std::memcmp(oa, ob, 16));

    CAesCipher none;
    // A null key is refused even with a valid length.
    EXPECT_FALSE(none.AesSetKey(nullptr, 128));
}

TEST(CAesCipher, EncryptLengthsAndZeroFill)
{
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(Hex(kFipsKey32).data(), 128));
    struct Case {
        std::uint32_t n;
        std::uint32_t reported;
        std::uint32_t written;
    };
    // Reported is (n / 16 + 1) * 16 and written is n rounded up to 16. They agree for 1, 15 and
    // 17, and differ by a block when n is a multiple of 16, zero included: 16 reports 32 but
    // writes 16.
    const Case cases[] = {{0, 16, 0}, {1, 16, 16}, {15, 16, 16}, {16, 32, 16}, {17, 32, 32}, {160, 176, 160}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> in(c.n);
        for (std::uint32_t i = 0; i < c.n; ++i)
            in[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::uint32_t length = 0;
        // With a null output the call only reports the length, so a capacity of 0 is no failure
        // here.
        EXPECT_TRUE(AesEcbEncrypt(aes, in.data(), c.n, nullptr, 0, &length)); // length query
        EXPECT_EQ(length, c.reported);
        // The buffer reaches 16 bytes past the reported length, while the call is told only of the
        // c.written bytes it needs. Filler that changes after those shows a write beyond the
        // stated capacity.
        std::vector<std::uint8_t> out(c.reported + 16, 0x5C);
        ASSERT_TRUE(AesEcbEncrypt(aes, in.data(), c.n, out.data(), c.written, &length)) << c.n;
        for (std::uint32_t i = c.written; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0x5C) << "n " << c.n << " wrote byte " << i;
        // Decrypting gives the input followed by zero bytes up to the block boundary.
        std::vector<std::uint8_t> back(c.written, 0x77);
        ASSERT_TRUE(AesEcbDecrypt(aes, out.data(), c.written, back.data(), c.written, &length));
        std::vector<std::uint8_t> expected = in;
        expected.resize(c.written, 0);
        EXPECT_EQ(back, expected) << c.n;
    }
    // "abc" with 13 zero bytes.
    std::uint8_t out[16];
    std::uint32_t length = 0;
    ASSERT_TRUE(AesEcbEncrypt(aes, "abc", 3, out, sizeof out, &length));
    EXPECT_EQ(ToHex(out, 16), "7516b2e97d7ecdc3ffd9c47b69c29174");
}

TEST(CAesCipher, ShortOutputFailsWithoutWriting)
{
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(Hex(kFipsKey32).data(), 128));
    std::uint8_t in[40] = {1, 2, 3};
    std::vector<std::uint8_t> out(64, 0x11);
    std::uint32_t length = 0;
    // 17 bytes need 32 bytes of output; a caller sizing it by the input overruns no more.
    EXPECT_FALSE(AesEcbEncrypt(aes, in, 17, out.data(), 17, &length));
    // The length is reported even when the call fails, so a caller can size its buffer from it: 17
    // / 16 + 1 = 2 blocks.
    EXPECT_EQ(length, 32u);
    EXPECT_FALSE(AesEcbEncrypt(aes, in, 15, out.data(), 15, &length));
    // One byte too few for two blocks fails the whole call; the first block is not written either,
    // as the 0x11 check below shows.
    EXPECT_FALSE(AesEcbDecrypt(aes, in, 32, out.data(), 31, &length));
    EXPECT_EQ(length, 48u);
    for (auto b : out)
        ASSERT_EQ(b, 0x11);
    // A null input with a non-zero length is refused, as is a cipher that was never given a key.
    EXPECT_FALSE(AesEcbEncrypt(aes, nullptr, 16, out.data(), 64, &length));
    CAesCipher noKey;
    EXPECT_FALSE(AesEcbEncrypt(noKey, in, 16, out.data(), 64, &length));
    EXPECT_FALSE(AesEcbDecrypt(noKey, in, 16, out.data(), 64, &length));
    // A length whose report would not fit 32 bits.
    EXPECT_FALSE(AesEcbEncrypt(aes, in, 0xFFFFFFF5u, nullptr, 0, &length));
    EXPECT_EQ(length, 0u);
}

TEST(CAesCipher, DecryptNeverReadsPastAPartialBlock)
{
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(Hex(kFipsKey32).data(), 128));
    // 20 input bytes in a heap block of exactly 20 (ASan sees any read beyond it).
    std::vector<std::uint8_t> in(20, 0x42);
    std::vector<std::uint8_t> out(48, 0x99);
    std::uint32_t length = 0;
    // Only the first 16 of the 20 bytes form a block. The other 4 are not decrypted, but the
    // report is still (20 / 16 + 1) * 16 = 32.
    ASSERT_TRUE(AesEcbDecrypt(aes, in.data(), 20, out.data(), 48, &length));
    EXPECT_EQ(length, 32u);
    std::uint8_t expected[16];
    aes.AesDecryptBlock(in.data(), expected);
    EXPECT_EQ(0, std::memcmp(out.data(), expected, 16));
    // Bytes up to the reported length are zero, not left over; past it the caller's bytes stay.
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(out[i], 0) << i;
    for (int i = 32; i < 48; ++i)
        EXPECT_EQ(out[i], 0x99) << i;
}

TEST(CAesCipher, InPlaceBuffers)
{
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(Hex("2b7e151628aed2a6abf7158809cf4f3c").data(), 128));
    auto data = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    data.resize(40, 0); // 33 bytes of input in a buffer with room for 48
    data.resize(48, 0);
    std::uint32_t length = 0;
    // 33 bytes fill three blocks, so all 48 bytes are written over the input. The 33rd byte is
    // zero and so is the fill, which makes the last block all zeros after decryption.
    ASSERT_TRUE(AesEcbEncrypt(aes, data.data(), 33, data.data(), 48, &length));
    EXPECT_EQ(ToHex(data.data(), 32), "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf");
    ASSERT_TRUE(AesEcbDecrypt(aes, data.data(), 48, data.data(), 48, &length));
    EXPECT_EQ(ToHex(data.data(), 32), "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    EXPECT_EQ(ToHex(data.data() + 32, 16), std::string(32, '0'));
}

TEST(CAesCipher, TablesBuiltOnceAcrossThreads)
{
    // Several threads set keys at once; each must see complete tables (TSan/ASan builds watch the build race).
    const auto key = Hex(kFipsKey32);
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and no lock is needed.
    std::vector<std::string> results(8);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run; the other
        // captures outlive the joins.
        threads.emplace_back([&, t] {
            CAesCipher aes;
            aes.AesSetKey(key.data(), 128);
            std::uint8_t out[16];
            aes.AesEncryptBlock(plain.data(), out);
            results[t] = ToHex(out, 16);
        });
    }
    for (auto& th : threads)
        th.join();
    for (const auto& r : results)
        EXPECT_EQ(r, "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(CAesCipher, ANewKeyReplacesTheOldOne)
{
    // A cipher that already ran with one key must run with the next, and a refused key leaves none.
    const auto key = Hex(kFipsKey32);
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    CAesCipher aes;
    ASSERT_TRUE(aes.AesSetKey(Hex("2b7e151628aed2a6abf7158809cf4f3c").data(), 128));
    std::uint8_t out[16];
    aes.AesEncryptBlock(plain.data(), out);
    // Runs the first key in both directions, so anything left over from it, for encrypting or
    // decrypting, would show in the results after the change of key.
    aes.AesDecryptBlock(out, out);
    ASSERT_TRUE(aes.AesSetKey(key.data(), 256));
    aes.AesEncryptBlock(plain.data(), out);
    EXPECT_EQ(ToHex(out, 16), "8ea2b7ca516745bfeafc49904b496089");
    aes.AesDecryptBlock(out, out);
    EXPECT_EQ(ToHex(out, 16), "00112233445566778899aabbccddeeff");
    // 200 bits lies in the refused range between 193 and 224.
    EXPECT_FALSE(aes.AesSetKey(key.data(), 100 + 100));
    EXPECT_FALSE(aes.HasKey());
    // Without a key the block call fills the output with zeros instead of leaving the earlier
    // plain text in it.
    aes.AesEncryptBlock(plain.data(), out);
    EXPECT_EQ(ToHex(out, 16), std::string(32, '0'));
}
