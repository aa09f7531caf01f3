/*
 * Chooses the zlib helper from the flag bits and returns its result unchanged.
 */
#include "transport/CCompressMethod.h"

#include "transport/NetMessage.h"
#include "transport/ZlibStreams.h"

int CCompressMethod::RunCompression(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output,
                                    std::uint32_t flags, std::uint32_t limit, bool* overLimit) const
{
    // Cleared before the flag checks, so an early 0 leaves no stale value.
    if (overLimit)
        *overLimit = false;
    if (!(flags & CODEC_ZLIB))
        return 0;
    // Tested first: with both direction bits set, it deflates.
    if (flags & CODEC_ENCODE)
        return ZlibCompressBuffer(input, n, output);
    if (flags & CODEC_DECODE)
        return ZlibUncompressBuffer(input, n, output, limit, overLimit);
    return 0;
}
