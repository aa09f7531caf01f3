/*
 * Converts packet headers between struct and wire form, computes the packet CRC and assembles
 * whole packets. BuildPacket writes the prefix and chunk first, then computes the CRC over the
 * bytes in the output buffer and patches flag and CRC into place.
 */
#include "transport/PacketHeader.h"

#include "platform/ByteOrder.h"
#include "transport/CDataBuffer.h"
#include "transport/Crc32.h"
#include "transport/NetMessage.h"

namespace {
// The length word (4 bytes) and header words 0 and 1 (8 bytes) come first, hence 12.
constexpr std::uint32_t kCrcFlagOffset = 12;  // header word 2, from the start of the packet
constexpr std::uint32_t kCrcEnd = 20;         // one past header word 3
} // namespace

PacketHeader ReadPacketHeader(const std::uint8_t* p)
{
    std::uint32_t w[13];
    for (std::size_t i = 0; i < 13; ++i)
        w[i] = LoadLe32(p + 4 * i);
    // Word order is the wire order and has to match the array in WritePacketHeader.
    PacketHeader h;
    h.kind = w[0];
    h.sequence = w[1];
    h.crcFlag = w[2];
    h.crc = w[3];
    h.reserved4 = w[4];
    h.reserved5 = w[5];
    h.messageId = w[6];
    h.fragment = w[7];
    h.lastFragment = w[8];
    h.reserved9 = w[9];
    h.responseWanted = w[10];
    h.reserved11 = w[11];
    h.reserved12 = w[12];
    return h;
}

void WritePacketHeader(std::uint8_t* p, const PacketHeader& h)
{
    const std::uint32_t w[13] = {h.kind,      h.sequence,     h.crcFlag,  h.crc,        h.reserved4,
                                 h.reserved5, h.messageId,    h.fragment, h.lastFragment, h.reserved9,
                                 h.responseWanted, h.reserved11, h.reserved12};
    for (std::size_t i = 0; i < 13; ++i)
        StoreLe32(p + 4 * i, w[i]);
}

std::uint32_t ComputePacketCrc(const std::uint8_t* packet, std::uint32_t size)
{
    if (!packet || size < kCrcEnd)
        return 0;
    static const std::uint8_t zeros[kCrcEnd - kCrcFlagOffset] = {};
    // The running value passes through three stretches: bytes 0 to 11, eight zeros in place of
    // words 2 and 3, and the rest from byte 20. The packet itself is not changed, so the result is
    // the same before and after the CRC is stored.
    std::uint32_t value = UpdateCrc(nullptr, packet, kCrcFlagOffset, 0xFFFFFFFFu);
    value = UpdateCrc(nullptr, zeros, sizeof zeros, value);
    value = UpdateCrc(nullptr, packet + kCrcEnd, size - kCrcEnd, value);
    return ~value;
}

bool BuildPacket(const PacketHeader& header, const std::uint8_t* chunk, std::uint32_t n, bool withCrc,
                 CDataBuffer& out)
{
    std::uint8_t prefix[kPacketPrefixBytes];
    // A chunk of 100 bytes gives a length word of 156 and a packet of 160 bytes.
    StoreLe32(prefix, n + kPacketOverhead);
    PacketHeader h = header;
    if (withCrc) {
        h.crcFlag = 0;
        h.crc = 0;
    }
    WritePacketHeader(prefix + 4, h);
    StoreLe32(prefix + 4 + kPacketHeaderBytes, n);
    // `out` may already hold earlier packets, so the start of this one is remembered.
    const std::uint32_t start = out.GetSize();
    if (out.Append(prefix, sizeof prefix) != sizeof prefix || (n && out.Append(chunk, n) != n))
        return false;
    if (withCrc) {
        // The pointer is fetched after both appends, so growth of the buffer cannot leave it
        // stale.
        std::uint8_t* packet = out.GetAt(start);
        const std::uint32_t crc = ComputePacketCrc(packet, n + kPacketPrefixBytes);
        StoreLe32(packet + kCrcFlagOffset, 1);
        StoreLe32(packet + kCrcFlagOffset + 4, crc);
    }
    return true;
}
