// CRC-32 of IEEE 802.3 (the CRC of zlib and RFC 1952) that guards every network packet: polynomial 0x04C11DB7
// in reflected form, start value 0xFFFFFFFF, result inverted. The 256-entry table is built by the caller, usually
// on its stack, once per computation or once per run of packets.
#pragma once

#include <cstddef>
#include <cstdint>

// Entries of a CRC table.
inline constexpr std::size_t kCrcTableSize = 256;

// The low `n` bits of `value` in reverse order (the bits above them are dropped).
std::uint32_t ReflectBits(std::uint32_t value, int n);

// Fills `table` (kCrcTableSize entries) with the reflected CRC-32 table (entry 1 is 0x77073096).
void BuildCrcTable(std::uint32_t* table);

// Runs `n` bytes through the running CRC value and gives the new running value (not inverted).
std::uint32_t UpdateCrc(const std::uint32_t* table, const void* bytes, std::size_t n, std::uint32_t value);

// The CRC-32 of `n` bytes; 0 for no bytes or n = 0. `progressWindow` keeps the call shape of the desktop
// facility that could report progress; this build reports none and ignores it.
std::uint32_t ComputeCrc32(const std::uint32_t* table, const void* bytes, std::size_t n,
                           const void* progressWindow = nullptr);
