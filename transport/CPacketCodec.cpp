#include "transport/CPacketCodec.h"

#include "transport/CDataBuffer.h"
#include "transport/LayerHeader.h"
#include "transport/NetMessage.h"

#include <cstring>
#include <vector>

namespace {
// The direction bits of a method word come from our side only: a peer's header that carries them must not turn
// a decode into an encode.
constexpr std::uint32_t kDirectionBits = CODEC_ENCODE | CODEC_DECODE;

// Puts a layer prefix [flags, inputLength, 0, 0][body length] in front of the buffer, whose bytes are the body.
bool PrependLayer(CDataBuffer& buffer, std::uint32_t flags, std::uint32_t inputLength)
{
    std::uint8_t prefix[kLayerPrefixBytes];
    LayerHeader header;
    header.flags = flags;
    header.inputLength = inputLength;
    WriteLayerPrefix(prefix, header, buffer.GetSize());
    return buffer.Prepend(prefix, sizeof prefix) == sizeof prefix;
}

// Puts a stored-layer prefix [0, n, 0, 0][n] in front of the buffer.
int StoreLayer(CDataBuffer& buffer)
{
    return PrependLayer(buffer, 0, buffer.GetSize()) ? 1 : 0;
}

// Replaces the buffer by [flags, inputLength, 0, 0][n][body].
int ReplaceByLayer(CDataBuffer& buffer, std::uint32_t flags, std::uint32_t inputLength, const std::uint8_t* body,
                   std::uint32_t n)
{
    std::uint8_t prefix[kLayerPrefixBytes];
    LayerHeader header;
    header.flags = flags;
    header.inputLength = inputLength;
    WriteLayerPrefix(prefix, header, n);
    buffer.Clear();
    if (buffer.Append(prefix, sizeof prefix) != sizeof prefix)
        return 0;
    return n == 0 || buffer.Append(body, n) == n ? 1 : 0;
}

// The first steps of decoding a layer: false with *result set when they settle it (0 when the direction is not a
// decode or fewer than 20 bytes are there; a stored layer has its prefix taken off, its body staying as it is);
// true with the prefix read when a method's body follows.
bool OpenLayer(CDataBuffer& buffer, std::uint32_t direction, LayerHeader* header, std::uint32_t* bodyLength,
               int* result)
{
    *result = 0;
    if (direction != CODEC_DECODE || buffer.GetSize() < kLayerPrefixBytes)
        return false;
    ReadLayerPrefix(buffer.GetAt(0), header, bodyLength);
    if (header->flags == 0) {
        *result = buffer.Discard(kLayerPrefixBytes) == kLayerPrefixBytes ? 1 : 0;
        return false;
    }
    return true;
}
}  // namespace

CPacketCodec::CPacketCodec(const CodecSettings& settings) : m_settings(settings) {}

int CPacketCodec::Init(const CodecSettings& settings)
{
    m_settings = settings;
    return 1;
}

int CPacketCodec::ApplyCodec(CDataBuffer& buffer, std::uint32_t direction)
{
    m_hitSizeLimit = false;
    if (direction == CODEC_ENCODE)
        return CompressLayer(buffer, direction) && CipherLayer(buffer, direction) ? 1 : 0;
    if (direction == CODEC_DECODE)
        return CipherLayer(buffer, direction) && CompressLayer(buffer, direction) ? 1 : 0;
    return 0;
}

int CPacketCodec::CompressLayer(CDataBuffer& buffer, std::uint32_t direction)
{
    if (direction == CODEC_ENCODE) {
        const std::uint32_t flags = m_settings.compressionFlags & ~kDirectionBits;
        if (flags == 0)
            return StoreLayer(buffer);
        std::vector<std::uint8_t> output;
        const std::uint32_t n = buffer.GetSize();
        if (!m_compress.RunCompression(buffer.GetAt(0), n, &output, flags | CODEC_ENCODE, kMaxMessageBytes) ||
            output.size() > kMaxMessageBytes)
            return StoreLayer(buffer);  // a compression that fails leaves the layer stored
        return ReplaceByLayer(buffer, flags, n, output.data(), static_cast<std::uint32_t>(output.size()));
    }
    LayerHeader header;
    std::uint32_t bodyLength = 0;
    int settled = 0;
    if (!OpenLayer(buffer, direction, &header, &bodyLength, &settled))
        return settled;
    if (buffer.GetSize() - kLayerPrefixBytes != bodyLength)
        return 0;
    std::vector<std::uint8_t> output;
    bool overLimit = false;
    if (!m_compress.RunCompression(buffer.GetAt(kLayerPrefixBytes), bodyLength, &output,
                                   (header.flags & ~kDirectionBits) | CODEC_DECODE, kMaxMessageBytes, &overLimit)) {
        m_hitSizeLimit = overLimit;
        return 0;
    }
    buffer.Clear();
    const auto n = static_cast<std::uint32_t>(output.size());
    return buffer.Append(output.data(), n) == n ? 1 : 0;
}

int CPacketCodec::CipherLayer(CDataBuffer& buffer, std::uint32_t direction)
{
    if (direction == CODEC_ENCODE) {
        const std::uint32_t flags = m_settings.encryptionFlags & ~kDirectionBits;
        if (flags == 0)
            return StoreLayer(buffer);
        const std::uint32_t n = buffer.GetSize();
        std::uint32_t blockLength = 0;
        if (!m_cipher.RunCipher(m_settings.key, m_settings.keyBits, buffer.GetAt(0), n, nullptr, 0, &blockLength,
                                flags | CODEC_ENCODE) ||
            blockLength <= n)
            return 0;
        // The blocks are encrypted where the bytes stand, filled up with zero bytes to their length first, so that
        // the block the cipher does not write (n a multiple of 16) travels as zero bytes.
        static constexpr std::uint8_t kZeros[16] = {};
        if (blockLength - n > sizeof kZeros || buffer.Append(kZeros, blockLength - n) != blockLength - n ||
            !m_cipher.RunCipher(m_settings.key, m_settings.keyBits, buffer.GetAt(0), n, buffer.GetAt(0), blockLength,
                                &blockLength, flags | CODEC_ENCODE))
            return 0;
        return PrependLayer(buffer, flags, n) ? 1 : 0;
    }
    LayerHeader header;
    std::uint32_t bodyLength = 0;
    int settled = 0;
    if (!OpenLayer(buffer, direction, &header, &bodyLength, &settled))
        return settled;
    // The body must be all that follows, and the plain text must lie within its whole blocks: bytes beyond
    // them were never encrypted and would come out as nothing the sender wrote.
    if (buffer.GetSize() - kLayerPrefixBytes != bodyLength || header.inputLength > bodyLength - bodyLength % 16)
        return 0;
    const std::uint32_t flags = (header.flags & ~kDirectionBits) | CODEC_DECODE;
    // The whole blocks are decrypted where they stand; the plain text is the first input length bytes of them.
    std::uint8_t* body = buffer.GetAt(kLayerPrefixBytes);
    std::uint32_t outputLength = 0;
    if (!m_cipher.RunCipher(m_settings.key, m_settings.keyBits, body, bodyLength, body, bodyLength, &outputLength,
                            flags))
        return 0;
    buffer.Discard(kLayerPrefixBytes);
    buffer.Truncate(header.inputLength);
    return 1;
}

int CPacketCodec::TransformFile(const char*, const char*, std::uint32_t, std::uint32_t)
{
    return 0;
}
