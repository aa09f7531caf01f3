/*
 * Computes CRC-32 checksums through zlib and builds the matching 256-style lookup table bit by
 * bit. UpdateCrc carries an uninverted running value from call to call; ComputeCrc32 supplies the
 * start value and the final inversion.
 */
#include "transport/Crc32.h"

#include <zlib.h>

std::uint32_t ReflectBits(std::uint32_t value, int n)
{
    // Also keeps the shift below from reaching 32, which is undefined. For example, ReflectBits(1,
    // 8) gives 0x80.
    if (n <= 0)
        return 0;
    // Reverse all 32 bits by swapping ever larger groups, then keep the top n, which came from the low n.
    value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
    value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
    value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
    value = ((value >> 8) & 0x00FF00FFu) | ((value & 0x00FF00FFu) << 8);
    value = (value >> 16) | (value << 16);
    return n >= 32 ? value : value >> (32 - n);
}

void BuildCrcTable(std::uint32_t* table)
{
    constexpr std::uint32_t kPolynomial = 0x04C11DB7u;
    for (std::uint32_t i = 0; i < kCrcTableSize; ++i) {
        // The index is reflected on the way in and the result on the way out, so the table suits a
        // right-shifting CRC.
        std::uint32_t value = ReflectBits(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        table[i] = ReflectBits(value, 32);
    }
}

std::uint32_t UpdateCrc(const std::uint32_t*, const void* bytes, std::size_t n, std::uint32_t value)
{
    if (!bytes || n == 0)
        return value;
    // zlib keeps its running value inverted.
    return ~static_cast<std::uint32_t>(crc32_z(~value, static_cast<const Bytef*>(bytes), n));
}

std::uint32_t ComputeCrc32(const std::uint32_t* table, const void* bytes, std::size_t n, const void* progressWindow)
{
    (void)progressWindow;
    // No bytes give 0.
    if (!table || !bytes || n == 0)
        return 0;
    return ~UpdateCrc(table, bytes, n, 0xFFFFFFFFu);
}
