#include "transport/CAesCipher.h"

#include <cstring>
#include <mutex>

namespace {

// The shared tables. Words are big-endian columns: byte 0 of a column is the top byte of its word.
struct AesTables {
    std::uint8_t sbox[256];
    std::uint8_t invSbox[256];
    std::uint32_t te[4][256]; // SubBytes + MixColumns, rotated by 0, 8, 16 and 24 bits
    std::uint32_t td[4][256]; // InvSubBytes + InvMixColumns, rotated likewise
    std::uint32_t te4[256];   // the S-box in all four byte positions (last round, key schedule)
    std::uint32_t td4[256];   // the inverse S-box in all four byte positions (last round)
    std::uint32_t rcon[10];   // round constants in the top byte
};

AesTables g_tables;
std::once_flag g_tablesOnce;

std::uint8_t XTime(std::uint8_t a)
{
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

std::uint8_t GfMul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

std::uint32_t RotateRight(std::uint32_t w, int bits)
{
    return (w >> bits) | (w << (32 - bits));
}

void ComputeTables(AesTables& t)
{
    // Powers and logarithms of the generator 3 in GF(2^8) modulo 0x11B.
    std::uint8_t power[255];
    std::uint8_t log[256] = {};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ XTime(x)); // x * 3
    }
    for (int i = 0; i < 256; ++i) {
        // Multiplicative inverse (0 maps to 0), then the affine map with the constant 0x63.
        std::uint8_t b = i == 0 ? 0 : power[(255 - log[i]) % 255];
        std::uint8_t s = b;
        for (int r = 1; r <= 4; ++r)
            s ^= static_cast<std::uint8_t>((b << r) | (b >> (8 - r)));
        s ^= 0x63;
        t.sbox[i] = s;
        t.invSbox[s] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = t.sbox[i];
        const std::uint8_t v = t.invSbox[i];
        const std::uint32_t e = Word(GfMul(s, 2), s, s, GfMul(s, 3));
        const std::uint32_t d = Word(GfMul(v, 14), GfMul(v, 9), GfMul(v, 13), GfMul(v, 11));
        for (int k = 0; k < 4; ++k) {
            t.te[k][i] = k == 0 ? e : RotateRight(e, 8 * k);
            t.td[k][i] = k == 0 ? d : RotateRight(d, 8 * k);
        }
        t.te4[i] = s * 0x01010101u;
        t.td4[i] = v * 0x01010101u;
    }
    std::uint8_t rc = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = std::uint32_t{rc} << 24;
        rc = XTime(rc);
    }
}

std::uint32_t Load32(const std::uint8_t* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

void Store32(std::uint8_t* p, std::uint32_t w)
{
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

// SubWord of a key-schedule word, byte by byte through the spread S-box.
std::uint32_t SubWord(std::uint32_t w)
{
    const auto& te4 = g_tables.te4;
    return (te4[w >> 24] & 0xFF000000u) ^ (te4[(w >> 16) & 0xFF] & 0x00FF0000u) ^ (te4[(w >> 8) & 0xFF] & 0x0000FF00u) ^
           (te4[w & 0xFF] & 0x000000FFu);
}

// InvMixColumns of one round-key column (the decryption tables include InvSubBytes, so SubBytes goes first).
std::uint32_t InvMixColumn(std::uint32_t w)
{
    const auto& t = g_tables;
    return t.td[0][t.sbox[w >> 24]] ^ t.td[1][t.sbox[(w >> 16) & 0xFF]] ^ t.td[2][t.sbox[(w >> 8) & 0xFF]] ^
           t.td[3][t.sbox[w & 0xFF]];
}

bool ValidRequest(const CAesCipher& cipher, const void* input, std::uint32_t n, std::uint32_t* outputLength,
                  std::uint32_t* reported)
{
    *reported = AesEcbOutputLength(n);
    if (outputLength)
        *outputLength = *reported;
    return *reported != 0 && cipher.HasKey() && (input || n == 0);
}

} // namespace

void AesBuildTables()
{
    std::call_once(g_tablesOnce, [] { ComputeTables(g_tables); });
}

CAesCipher::~CAesCipher()
{
    // The round keys are key material: do not leave them on the stack.
    volatile std::uint32_t* p = m_encryptKeys;
    for (int i = 0; i < kMaxRoundKeyWords; ++i)
        p[i] = 0;
    p = m_decryptKeys;
    for (int i = 0; i < kMaxRoundKeyWords; ++i)
        p[i] = 0;
}

int CAesCipher::AesSetKey(const void* key, int bits)
{
    AesBuildTables();
    m_keyWords = 0;
    int nk = 0;
    if (bits >= 97 && bits <= 128)
        nk = 4;
    else if (bits >= 161 && bits <= 192)
        nk = 6;
    else if (bits >= 225 && bits <= 256)
        nk = 8;
    if (nk == 0 || !key)
        return 0;

    const int rounds = nk + 6;
    const int total = 4 * (rounds + 1);
    const auto* k = static_cast<const std::uint8_t*>(key);
    std::uint32_t* w = m_encryptKeys;
    for (int i = 0; i < nk; ++i)
        w[i] = Load32(k + 4 * static_cast<std::size_t>(i));
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ g_tables.rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - nk] ^ temp;
    }

    // Equivalent inverse cipher: round keys in reverse order, InvMixColumns on all but the first and last.
    std::uint32_t* d = m_decryptKeys;
    for (int r = 0; r <= rounds; ++r)
        for (int c = 0; c < 4; ++c)
            d[4 * r + c] = w[4 * (rounds - r) + c];
    for (int i = 4; i < 4 * rounds; ++i)
        d[i] = InvMixColumn(d[i]);
    m_keyWords = nk;
    return 1;
}

void CAesCipher::AesEncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (m_keyWords == 0) {
        std::memset(out, 0, 16);
        return;
    }
    const auto& te = g_tables.te;
    const auto& te4 = g_tables.te4;
    const std::uint32_t* rk = m_encryptKeys;
    std::uint32_t s0 = Load32(in) ^ rk[0];
    std::uint32_t s1 = Load32(in + 4) ^ rk[1];
    std::uint32_t s2 = Load32(in + 8) ^ rk[2];
    std::uint32_t s3 = Load32(in + 12) ^ rk[3];
    const int rounds = m_keyWords + 6;
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        const std::uint32_t t0 =
            te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^ te[3][s3 & 0xFF] ^ rk[0];
        const std::uint32_t t1 =
            te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^ te[3][s0 & 0xFF] ^ rk[1];
        const std::uint32_t t2 =
            te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^ te[3][s1 & 0xFF] ^ rk[2];
        const std::uint32_t t3 =
            te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^ te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // Last round: SubBytes and ShiftRows without MixColumns.
    const std::uint32_t o0 = (te4[s0 >> 24] & 0xFF000000u) ^ (te4[(s1 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (te4[(s2 >> 8) & 0xFF] & 0x0000FF00u) ^ (te4[s3 & 0xFF] & 0x000000FFu) ^ rk[0];
    const std::uint32_t o1 = (te4[s1 >> 24] & 0xFF000000u) ^ (te4[(s2 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (te4[(s3 >> 8) & 0xFF] & 0x0000FF00u) ^ (te4[s0 & 0xFF] & 0x000000FFu) ^ rk[1];
    const std::uint32_t o2 = (te4[s2 >> 24] & 0xFF000000u) ^ (te4[(s3 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (te4[(s0 >> 8) & 0xFF] & 0x0000FF00u) ^ (te4[s1 & 0xFF] & 0x000000FFu) ^ rk[2];
    const std::uint32_t o3 = (te4[s3 >> 24] & 0xFF000000u) ^ (te4[(s0 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (te4[(s1 >> 8) & 0xFF] & 0x0000FF00u) ^ (te4[s2 & 0xFF] & 0x000000FFu) ^ rk[3];
    Store32(out, o0);
    Store32(out + 4, o1);
    Store32(out + 8, o2);
    Store32(out + 12, o3);
}

void CAesCipher::AesDecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (m_keyWords == 0) {
        std::memset(out, 0, 16);
        return;
    }
    const auto& td = g_tables.td;
    const auto& td4 = g_tables.td4;
    const std::uint32_t* rk = m_decryptKeys;
    std::uint32_t s0 = Load32(in) ^ rk[0];
    std::uint32_t s1 = Load32(in + 4) ^ rk[1];
    std::uint32_t s2 = Load32(in + 8) ^ rk[2];
    std::uint32_t s3 = Load32(in + 12) ^ rk[3];
    const int rounds = m_keyWords + 6;
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        const std::uint32_t t0 =
            td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF] ^ rk[0];
        const std::uint32_t t1 =
            td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF] ^ rk[1];
        const std::uint32_t t2 =
            td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF] ^ rk[2];
        const std::uint32_t t3 =
            td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const std::uint32_t o0 = (td4[s0 >> 24] & 0xFF000000u) ^ (td4[(s3 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (td4[(s2 >> 8) & 0xFF] & 0x0000FF00u) ^ (td4[s1 & 0xFF] & 0x000000FFu) ^ rk[0];
    const std::uint32_t o1 = (td4[s1 >> 24] & 0xFF000000u) ^ (td4[(s0 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (td4[(s3 >> 8) & 0xFF] & 0x0000FF00u) ^ (td4[s2 & 0xFF] & 0x000000FFu) ^ rk[1];
    const std::uint32_t o2 = (td4[s2 >> 24] & 0xFF000000u) ^ (td4[(s1 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (td4[(s0 >> 8) & 0xFF] & 0x0000FF00u) ^ (td4[s3 & 0xFF] & 0x000000FFu) ^ rk[2];
    const std::uint32_t o3 = (td4[s3 >> 24] & 0xFF000000u) ^ (td4[(s2 >> 16) & 0xFF] & 0x00FF0000u) ^
                             (td4[(s1 >> 8) & 0xFF] & 0x0000FF00u) ^ (td4[s0 & 0xFF] & 0x000000FFu) ^ rk[3];
    Store32(out, o0);
    Store32(out + 4, o1);
    Store32(out + 8, o2);
    Store32(out + 12, o3);
}

std::uint32_t AesEcbOutputLength(std::uint32_t n)
{
    if (n > 0xFFFFFFFFu - 16u)
        return 0;
    return n - n % 16u + 16u;
}

int AesEcbEncrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength)
{
    std::uint32_t reported = 0;
    if (!ValidRequest(cipher, input, n, outputLength, &reported))
        return 0;
    if (!output)
        return 1;
    const std::uint32_t whole = n - n % 16u;
    const std::uint32_t needed = n % 16u ? whole + 16u : whole;
    if (outputCapacity < needed)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(input);
    auto* out = static_cast<std::uint8_t*>(output);
    for (std::uint32_t i = 0; i < whole; i += 16)
        cipher.AesEncryptBlock(in + i, out + i);
    if (n % 16u) {
        std::uint8_t last[16] = {};
        std::memcpy(last, in + whole, n % 16u);
        cipher.AesEncryptBlock(last, out + whole);
    }
    return 1;
}

int AesEcbDecrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength)
{
    std::uint32_t reported = 0;
    if (!ValidRequest(cipher, input, n, outputLength, &reported))
        return 0;
    if (!output)
        return 1;
    const std::uint32_t whole = n - n % 16u;
    if (outputCapacity < whole)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(input);
    auto* out = static_cast<std::uint8_t*>(output);
    for (std::uint32_t i = 0; i < whole; i += 16)
        cipher.AesDecryptBlock(in + i, out + i);
    // Nothing behind the decrypted blocks is left undefined.
    const std::uint32_t end = outputCapacity < reported ? outputCapacity : reported;
    if (end > whole)
        std::memset(out + whole, 0, end - whole);
    return 1;
}
