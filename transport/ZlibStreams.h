// The zlib steps of the compression layer. Compression deflates with zlib's default level and flushes with
// Z_SYNC_FLUSH after every 32 KiB of input; the stream is never finished, so it ends at a sync-flush point
// (00 00 FF FF) with no Adler-32 trailer. Decompression inflates with Z_SYNC_FLUSH and also takes a finished
// stream. Both run between a reader over the input (CMemoryInStream) and a writer into a growable byte array
// (CByteArrayOutStream).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads from a block of memory; writing is refused.
class CMemoryInStream
{
public:
    CMemoryInStream(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // Copies up to `n` bytes (fewer at the end) and advances; the count copied.
    std::size_t Read(std::uint8_t* out, std::size_t n);
    // Refused: the stream is read-only (always 0 bytes written, false).
    bool Write(const std::uint8_t*, std::size_t) { return false; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Writes into a growable byte array, growing it as needed; reading is refused.
class CByteArrayOutStream
{
public:
    explicit CByteArrayOutStream(std::vector<std::uint8_t>* array) : m_array(array) {}
    // Appends `n` bytes at the position and advances.
    bool Write(const std::uint8_t* bytes, std::size_t n);
    // Refused: the stream is write-only.
    std::size_t Read(std::uint8_t*, std::size_t) { return 0; }
    std::size_t Position() const { return m_position; }

private:
    std::vector<std::uint8_t>* m_array;
    std::size_t m_position = 0;
};

// Deflates everything `in` gives into `out`; false when zlib failed.
bool ZlibCompressStream(CMemoryInStream& in, CByteArrayOutStream& out);

// Inflates everything `in` gives into `out`, writing at most `limit` bytes. False when the data is not a valid
// zlib stream (or needs a dictionary) or when the output would pass the limit (then *overLimit is set).
bool ZlibUncompressStream(CMemoryInStream& in, CByteArrayOutStream& out, std::size_t limit, bool* overLimit);

// Deflates `n` bytes into `*output`; false when zlib failed or gave nothing.
int ZlibCompressBuffer(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output);

// Inflates `n` bytes into `*output` (at most `limit` bytes); false for corrupt data, no output, or output over
// the limit (then *overLimit, when given, is set).
int ZlibUncompressBuffer(const std::uint8_t* input, std::uint32_t n, std::vector<std::uint8_t>* output,
                         std::uint32_t limit, bool* overLimit = nullptr);
