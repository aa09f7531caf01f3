// CCompressMethod: the compression method of the codec's compression layer (zlib, or none).
#pragma once

#include <cstdint>
#include <vector>

class CCompressMethod
{
public:
    virtual ~CCompressMethod() = default;

    // Runs the method named by `flags` over `n` input bytes into `*output`: 0 unless the flags hold CODEC_ZLIB;
    // with CODEC_ENCODE it deflates, with CODEC_DECODE it inflates (at most `limit` bytes; *overLimit is set when
    // the output would pass it). 1 on success.
    int RunCompression(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output,
                       std::uint32_t flags, std::uint32_t limit, bool* overLimit = nullptr) const;
};
