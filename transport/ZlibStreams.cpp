/*
 * Turns a block of memory into a deflated or inflated byte vector. The buffer functions check
 * their arguments, empty the output and wrap both sides in streams; the stream functions then pull
 * the input in pieces, run zlib into a fixed window and write out what each call produced. The
 * buffer functions report an empty result as 0, just like a zlib failure.
 */
#include "transport/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kDeflateReadStep = 32768;
constexpr std::size_t kDeflateWindow = 4096;
constexpr std::size_t kInflateReadStep = 4096;
constexpr std::size_t kInflateWindow = 32768;
}  // namespace

std::size_t CMemoryInStream::Read(std::uint8_t* out, std::size_t n)
{
    // m_position never passes m_size, so the subtraction cannot wrap; at the end count is 0, which
    // stops the loops below.
    const std::size_t count = std::min(n, m_size - m_position);
    if (count)
        std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return count;
}

bool CByteArrayOutStream::Write(const std::uint8_t* bytes, std::size_t n)
{
    // Bytes already in the array at this position are overwritten, not shifted. The resize may
    // move the storage, so data() is fetched after it.
    if (m_position + n > m_array->size())
        m_array->resize(m_position + n);
    if (n)
        std::memcpy(m_array->data() + m_position, bytes, n);
    m_position += n;
    return true;
}

bool ZlibCompressStream(CMemoryInStream& in, CByteArrayOutStream& out)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    std::vector<std::uint8_t> input(kDeflateReadStep);
    std::uint8_t window[kDeflateWindow];
    bool ok = true;
    // 40000 bytes arrive as pieces of 32768 and 7232, each flushed on its own. Empty input skips
    // the loop and succeeds with no output.
    for (std::size_t got; ok && (got = in.Read(input.data(), input.size())) > 0;) {
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(got);
        // A full window may mean that output is still pending, so deflate runs again until it
        // leaves room.
        do {
            z.next_out = window;
            z.avail_out = sizeof window;
            const int r = deflate(&z, Z_SYNC_FLUSH);
            if (r == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            out.Write(window, sizeof window - z.avail_out);
            if (r != Z_OK)
                break;
        } while (z.avail_out == 0);
    }
    // For a stream that was not finished deflateEnd returns Z_DATA_ERROR even though the memory is
    // freed, so its result does not affect ok.
    deflateEnd(&z);
    return ok;
}

bool ZlibUncompressStream(CMemoryInStream& in, CByteArrayOutStream& out, std::size_t limit, bool* overLimit)
{
    if (overLimit)
        *overLimit = false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::uint8_t input[kInflateReadStep];
    std::vector<std::uint8_t> window(kInflateWindow);
    bool ok = true;
    bool ended = false;
    // Running out of input without Z_STREAM_END still succeeds, because streams from
    // ZlibCompressStream have no end mark. After Z_STREAM_END the remaining input is ignored.
    for (std::size_t got; ok && !ended && (got = in.Read(input, sizeof input)) > 0;) {
        z.next_in = input;
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = window.data();
            z.avail_out = static_cast<uInt>(window.size());
            const int r = inflate(&z, Z_SYNC_FLUSH);
            if (r == Z_NEED_DICT || r == Z_DATA_ERROR || r == Z_STREAM_ERROR || r == Z_MEM_ERROR) {
                ok = false;  // corrupt data is a failure, never a shorter message
                break;
            }
            const std::size_t produced = window.size() - z.avail_out;
            // Tested before the write, so the output stays within limit: with 40000, a first
            // window of 32768 bytes is written and a second of 7233 or more is refused.
            if (out.Position() + produced > limit) {
                if (overLimit)
                    *overLimit = true;
                ok = false;
                break;
            }
            out.Write(window.data(), produced);
            if (r == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (r != Z_OK)
                break;  // Z_BUF_ERROR: this piece of input is used up
        } while (z.avail_out == 0);
    }
    inflateEnd(&z);
    return ok;
}

int ZlibCompressBuffer(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output)
{
    if (!output || (!input && n))
        return 0;
    output->clear();
    CMemoryInStream in(input, n);
    CByteArrayOutStream out(output);
    return ZlibCompressStream(in, out) && !output->empty() ? 1 : 0;
}

int ZlibUncompressBuffer(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output,
                         std::uint32_t limit, bool* overLimit)
{
    if (overLimit)
        *overLimit = false;
    if (!output || (!input && n))
        return 0;
    output->clear();
    CMemoryInStream in(input, n);
    CByteArrayOutStream out(output);
    if (!ZlibUncompressStream(in, out, limit, overLimit) || output->empty()) {
        // Drops whatever was written before the failure, so the caller does not receive part of a
        // message.
        output->clear();
        return 0;
    }
    return 1;
}
