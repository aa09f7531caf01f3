// PacketHeader and the packet format on the TCP stream between the client and the game server.
//
//   [u32 L][PacketHeader, 13 words][u32 n][n chunk bytes]        L = n + 56, all words little-endian
//
// The header words: kind (PACKET_MESSAGE or PACKET_RESPONSE), sequence (the sender's packet counter), CRC flag,
// CRC-32, two reserved words, message id (the same in every fragment; a response carries the request's), fragment
// number (from 1), last-fragment flag, a reserved word, response-wanted flag, two reserved words. The CRC-32 covers
// all L + 4 bytes with words 2 and 3 set to 0. The greeting that opens a connection is [u32 n][n bytes] without a
// header.
#pragma once

#include <cstdint>

class CDataBuffer;

inline constexpr std::uint32_t PACKET_MESSAGE = 1;
inline constexpr std::uint32_t PACKET_RESPONSE = 2;

// Bytes of the header, of everything before the chunk, and L's share beyond the chunk (header and n word).
inline constexpr std::uint32_t kPacketHeaderBytes = 52;
inline constexpr std::uint32_t kPacketPrefixBytes = 60;
inline constexpr std::uint32_t kPacketOverhead = 56;

struct PacketHeader {
    std::uint32_t kind = 0;
    std::uint32_t sequence = 0;
    std::uint32_t crcFlag = 0;
    std::uint32_t crc = 0;
    std::uint32_t reserved4 = 0;
    std::uint32_t reserved5 = 0;
    std::uint32_t messageId = 0;
    std::uint32_t fragment = 0;
    std::uint32_t lastFragment = 0;
    std::uint32_t reserved9 = 0;
    std::uint32_t responseWanted = 0;
    std::uint32_t reserved11 = 0;
    std::uint32_t reserved12 = 0;
};
static_assert(sizeof(PacketHeader) == kPacketHeaderBytes, "PacketHeader is 13 words");

// Reads the 13 words at `p` (the byte after the length word).
PacketHeader ReadPacketHeader(const std::uint8_t* p);
// Writes the 13 words to `p`.
void WritePacketHeader(std::uint8_t* p, const PacketHeader& header);

// The CRC-32 of a whole packet of `size` bytes (from its length word) with header words 2 and 3 taken as 0.
std::uint32_t ComputePacketCrc(const std::uint8_t* packet, std::uint32_t size);

// Appends one packet carrying `n` chunk bytes to `out`; with `withCrc` the CRC flag is set and the CRC stored,
// else both stay as the header gives them. False when the buffer refused the bytes.
bool BuildPacket(const PacketHeader& header, const std::uint8_t* chunk, std::uint32_t n, bool withCrc,
                 CDataBuffer& out);
