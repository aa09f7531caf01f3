// CRC-32 of IEEE 802.3 (the CRC of zlib and RFC 1952) that guards every network packet: polynomial 0x04C11DB7
// in reflected form, start value 0xFFFFFFFF, result inverted. The bytes go through zlib's crc32(), which runs the
// same polynomial several bytes at a time. The 256-entry table that callers build keeps the call shape of the
// computations and serves whoever wants the table itself; the computations do not read it.
#pragma once

#include <cstddef>
#include <cstdint>

// Entries of a CRC table.
inline constexpr std::size_t kCrcTableSize = 256;

// The low `n` bits of `value` in reverse order (the bits above them are dropped).
std::uint32_t ReflectBits(std::uint32_t value, int n);

// Fills `table` (kCrcTableSize entries) with the reflected CRC-32 table (entry 1 is 0x77073096).
void BuildCrcTable(std::uint32_t* table);

// Runs `n` bytes through the running CRC value and gives the new running value (not inverted). `table` is not
// read and may be null; no bytes leave the value as it is.
std::uint32_t UpdateCrc(const std::uint32_t* table, const void* bytes, std::size_t n, std::uint32_t value);

// The CRC-32 of `n` bytes; 0 for no bytes, n = 0 or no table. `progressWindow` keeps the call shape of the
// desktop facility that could report progress; this build reports none and ignores it.
std::uint32_t ComputeCrc32(const std::uint32_t* table, const void* bytes, std::size_t n,
                           const void* progressWindow = nullptr);
