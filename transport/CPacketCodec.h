// CPacketCodec: the two codec layers around a message's byte form. Encoding wraps the bytes first in the
// compression layer, then in the cipher layer; decoding unwraps them in the reverse order. Each layer is
// [LayerHeader][body length][body] (see LayerHeader.h); a layer whose method flags are 0 is stored unchanged.
// A receiver takes the method from the sender's header (with its own key) and accepts stored layers whatever
// its own settings.
//
// The codec is made on the stack for each encode or decode from the codec settings (key, key bits, the cipher
// layer's and the compression layer's methods).
#pragma once

#include "transport/CCipherMethod.h"
#include "transport/CCompressMethod.h"
#include "transport/CodecSettings.h"

#include <cstdint>

class CDataBuffer;

class CPacketCodec
{
public:
    explicit CPacketCodec(const CodecSettings& settings);
    virtual ~CPacketCodec() = default;

    // Transforms the buffer in place: CODEC_ENCODE runs the compression layer then the cipher layer, CODEC_DECODE
    // the cipher layer then the compression layer. 0 for another direction or a failing layer.
    virtual int ApplyCodec(CDataBuffer& buffer, std::uint32_t direction);
    // Takes the settings again; 1.
    virtual int Init(const CodecSettings& settings);
    // One layer in one direction. Encoding a compression layer cannot fail (a failed compression is stored);
    // decoding fails on a header shorter than 20 bytes, a body length other than the bytes present, or a failing
    // method.
    virtual int CompressLayer(CDataBuffer& buffer, std::uint32_t direction);
    // Encoding fails when the cipher cannot run (no usable key). Decoding fails on a short header, a body length
    // other than the bytes present, an input length beyond the body's whole blocks, or a failing method.
    virtual int CipherLayer(CDataBuffer& buffer, std::uint32_t direction);
    // A file facility of the codec that this program never uses; always 0.
    virtual int TransformFile(const char* sourcePath, const char* destinationPath, std::uint32_t chunkSize,
                              std::uint32_t direction);

    // True when the last decode failed because inflated data would pass kMaxMessageBytes.
    bool HitSizeLimit() const { return m_hitSizeLimit; }

private:
    CodecSettings m_settings;
    CCompressMethod m_compress;
    CCipherMethod m_cipher;
    bool m_hitSizeLimit = false;
};
