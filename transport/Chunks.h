// The chunk list between the codec and the packet layer: an encoded message cut into pieces [u32 length][bytes],
// one piece per packet, each at most the chunk size long (1 to 4000 bytes).
#pragma once

#include <cstdint>

class CDataBuffer;

// The largest chunk a packet carries.
inline constexpr int kMaxChunkSize = 4000;

// True for a chunk size the transport accepts (1 to 4000).
inline bool IsValidChunkSize(int chunkSize)
{
    return chunkSize >= 1 && chunkSize <= kMaxChunkSize;
}

// Cuts `input` into pieces of `chunkSize` bytes (the last one shorter) appended to `output` as [u32 n][bytes].
// Empties the output first and consumes the input. The number of pieces (0 for an empty input), or -1 with
// nothing done when the chunk size is outside 1..4000.
int SplitChunks(CDataBuffer& input, CDataBuffer& output, int chunkSize);

// Joins the pieces of the chunk list of `size` bytes at `list` into `output`, as JoinChunks does (which runs it
// over its input): the same logs and results.
int JoinChunkList(const std::uint8_t* list, std::uint32_t size, CDataBuffer& output, int limit);

// Joins the pieces of `input` into `output`. Empties the output first and consumes the input. A piece longer
// than `limit` logs "packet length error! len = %ld"; a negative piece length, or one beyond the bytes left, logs
// "packet decompose error! len = %ld"; both fail (0). One to four bytes left at the end are ignored. The number
// of pieces; 0 (no piece) is a failure for the caller. A limit outside 1..4000 fails.
int JoinChunks(CDataBuffer& input, CDataBuffer& output, int limit);
