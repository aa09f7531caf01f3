// CodecSettings: what the message codec needs to encode and decode a message, as one value that the socket object
// keeps and hands to the codec: the key (kept by pointer, not owned; the build's key lives for the whole run), its
// length in bits, the cipher layer's method (0 or CODEC_AES) and the compression layer's (0 or CODEC_ZLIB).
#pragma once

#include <cstdint>

struct CodecSettings {
    const std::uint8_t* key = nullptr;
    int keyBits = 0;
    std::uint32_t encryptionFlags = 0;
    std::uint32_t compressionFlags = 0;
};
