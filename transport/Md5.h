// MD5 digest of RFC 1321, used for the signed web addresses of the framework.
//
// MD5Context keeps the bit count as two 32-bit words (low, high), the state A, B, C, D, the block being filled
// and, after MD5Final, the 16-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    std::uint32_t count[2];  // bits taken in, low word first
    std::uint32_t state[4];  // A, B, C, D
    std::uint8_t buffer[64]; // bytes of the block being filled
    std::uint8_t digest[16]; // the result of MD5Final
};
static_assert(sizeof(MD5Context) == 104, "MD5Context is 104 bytes");

// Starts a digest: bit count 0, the state `startState` (four words) or, with none, the RFC 1321 start values.
void MD5Init(MD5Context* context, const std::uint32_t* startState = nullptr);

// Takes `n` more bytes, running the block function on every completed 64-byte block. The result is the number
// of bytes now waiting in the block buffer.
unsigned MD5Update(MD5Context* context, const void* bytes, std::size_t n);

// Appends the fill and the bit count and writes the state into context->digest (each word little-endian).
void MD5Final(MD5Context* context);

// The 64-step block function on one 64-byte block.
void MD5Transform(std::uint32_t* state, const std::uint8_t* block);
