/*
 * Computes MD5 incrementally: MD5Init sets the state, MD5Update feeds whole 64-byte blocks to
 * MD5Transform and keeps the rest in the context, and MD5Final pads through MD5Update and stores
 * the digest. The bit count does double duty, as the length that ends the message and as the fill
 * level of the buffer. A context therefore has to go through MD5Init before its first use and
 * again before it is reused after MD5Final.
 */
#include "transport/Md5.h"

#include "platform/ByteOrder.h"

#include <cstring>

namespace {

inline std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    // `n` must lie between 1 and 31, since a shift by 32 is undefined; the shift table holds 4 to
    // 23.
    return (x << n) | (x >> (32 - n));
}

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    // Bitwise choice: where a bit of `x` is 1 the result takes `y`, elsewhere `z`. G makes the
    // same kind of choice with `z` as the selector.
    return (x & y) | (~x & z);
}
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// Sines of RFC 1321: floor(abs(sin(i + 1)) * 2^32).
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shift amounts per round, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

} // namespace

void MD5Transform(std::uint32_t* state, const std::uint8_t* block)
{
    std::uint32_t x[16];
    for (std::size_t i = 0; i < 16; ++i)
        x[i] = LoadLe32(block + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f = 0;
        int k = 0;
        switch (round) {
        case 0:
            f = F(b, c, d);
            k = i;
            break;
        case 1:
            f = G(b, c, d);
            // Each round visits all 16 words once in its own order. This one starts at word 1 (i =
            // 16: 81 % 16) and goes on to 6 and 11; the next starts at 5, the last at 0.
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = H(b, c, d);
            k = (3 * i + 5) % 16;
            break;
        default:
            f = I(b, c, d);
            k = (7 * i) % 16;
            break;
        }
        // Computed before the registers shift, because it needs the old `a` and `b`. The sums wrap
        // modulo 2^32, as the algorithm requires.
        const std::uint32_t next = b + RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the incoming state, which chains it to the blocks before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Init(MD5Context* context, const std::uint32_t* startState)
{
    static constexpr std::uint32_t kStart[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::memset(context, 0, sizeof *context);
    std::memcpy(context->state, startState ? startState : kStart, sizeof context->state);
}

unsigned MD5Update(MD5Context* context, const void* bytes, std::size_t n)
{
    // Bits divided by 8, modulo 64, give the bytes waiting: 100 bytes are 800 bits, so 36 wait.
    // The low count word is enough for this.
    unsigned waiting = (context->count[0] >> 3) & 63u;
    if (!bytes || n == 0)
        return waiting;
    // The 64-bit bit count wraps as RFC 1321 says (modulo 2^64).
    const std::uint64_t bits =
        (std::uint64_t{context->count[1]} << 32 | context->count[0]) + (static_cast<std::uint64_t>(n) << 3);
    context->count[0] = static_cast<std::uint32_t>(bits);
    context->count[1] = static_cast<std::uint32_t>(bits >> 32);

    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (waiting > 0) {
        // Tops up the partial block first. With 36 waiting and 50 new bytes, 28 complete the block
        // and 22 end up in the buffer.
        const std::size_t take = n < 64u - waiting ? n : 64u - waiting;
        std::memcpy(context->buffer + waiting, p, take);
        waiting += static_cast<unsigned>(take);
        p += take;
        n -= take;
        if (waiting < 64)
            return waiting;
        MD5Transform(context->state, context->buffer);
    }
    for (; n >= 64; n -= 64, p += 64)
        MD5Transform(context->state, p);
    std::memcpy(context->buffer, p, n);
    return static_cast<unsigned>(n);
}

void MD5Final(MD5Context* context)
{
    // The count is saved before padding, since the MD5Update calls below raise it.
    std::uint8_t length[8];
    StoreLe32(length, context->count[0]);
    StoreLe32(length + 4, context->count[1]);
    const unsigned waiting = (context->count[0] >> 3) & 63u;
    // Padding ends 8 bytes short of a block boundary and is at least one byte: 55 waiting need 1,
    // but 56 need 64 and spill into another block.
    const unsigned fill = waiting < 56 ? 56 - waiting : 120 - waiting;
    static constexpr std::uint8_t kFill[64] = {0x80};
    MD5Update(context, kFill, fill);
    MD5Update(context, length, 8);
    for (std::size_t i = 0; i < 4; ++i)
        StoreLe32(context->digest + 4 * i, context->state[i]);
}
