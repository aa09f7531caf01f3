// LayerHeader: the 16-byte head of one codec layer, followed on the wire by the 32-bit body length and the body.
//
//   [method flags][input length][0][0][body length][body]      all words little-endian
//
// The method flags are 0 when the body is stored unchanged, else the sender's method (CODEC_ZLIB in the
// compression layer, CODEC_AES in the cipher layer); the input length is the number of bytes the layer was
// applied to.
#pragma once

#include "platform/ByteOrder.h"

#include <cstdint>

struct LayerHeader {
    std::uint32_t flags = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t reserved[2] = {};
};

// Bytes of a layer's header together with its body length word.
inline constexpr std::uint32_t kLayerPrefixBytes = 20;

// Writes the header and body length into 20 bytes.
inline void WriteLayerPrefix(std::uint8_t* out, const LayerHeader& header, std::uint32_t bodyLength)
{
    StoreLe32(out, header.flags);
    StoreLe32(out + 4, header.inputLength);
    StoreLe32(out + 8, header.reserved[0]);
    StoreLe32(out + 12, header.reserved[1]);
    StoreLe32(out + 16, bodyLength);
}

// Reads the header and body length from 20 bytes.
inline void ReadLayerPrefix(const std::uint8_t* in, LayerHeader* header, std::uint32_t* bodyLength)
{
    header->flags = LoadLe32(in);
    header->inputLength = LoadLe32(in + 4);
    header->reserved[0] = LoadLe32(in + 8);
    header->reserved[1] = LoadLe32(in + 12);
    *bodyLength = LoadLe32(in + 16);
}
