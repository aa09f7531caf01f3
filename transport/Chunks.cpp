/*
 * Converts between a continuous message and a list of pieces, each a 4-byte little-endian length
 * followed by that many bytes. SplitChunks writes the list, and JoinChunkList checks every length
 * against the limit and the bytes left before it copies. JoinChunks runs it over a buffer and then
 * empties that buffer.
 */
#include "transport/Chunks.h"

#include "platform/ByteOrder.h"
#include "transport/CDataBuffer.h"
#include "transport/Log.h"
#include "transport/NetMessage.h"

#include <new>

int SplitChunks(CDataBuffer& input, CDataBuffer& output, int chunkSize)
{
    if (!IsValidChunkSize(chunkSize))
        return -1;
    output.Clear();
    const std::uint32_t size = input.GetSize();
    const auto step = static_cast<std::uint32_t>(chunkSize);
    // One block for the whole list: growing it piece by piece would copy a long message once per piece.
    const std::uint64_t pieceCount = (static_cast<std::uint64_t>(size) + step - 1) / step;
    // Each piece costs 4 more bytes: 10 bytes in steps of 4 make 3 pieces and a list of 22. The
    // sum is 64 bits wide so that it cannot wrap before the capacity test.
    const std::uint64_t listSize = size + 4 * pieceCount;
    if (listSize <= CDataBuffer::kMaxCapacity)
        output.Reserve(static_cast<std::uint32_t>(listSize));
    int pieces = 0;
    for (std::uint32_t offset = 0; offset < size; offset += step, ++pieces) {
        const std::uint32_t n = size - offset < step ? size - offset : step;
        std::uint8_t word[4];
        StoreLe32(word, n);
        output.Append(word, 4);
        output.Append(input.GetAt(offset), n);
    }
    input.Clear();
    return pieces;
}

int JoinChunkList(const std::uint8_t* list, std::uint32_t size, CDataBuffer& output, int limit)
{
    output.Clear();
    if (!IsValidChunkSize(limit) || (!list && size))
        return 0;
    // The joined bytes never outnumber the list's: one block for all of them. Without the memory the pieces
    // below fail one by one as they are moved.
    try {
        output.Reserve(size);
    } catch (const std::bad_alloc&) {
    }
    std::uint32_t offset = 0;
    int pieces = 0;
    int result = -1;
    // offset never passes size, since each length is checked first, so the unsigned difference
    // cannot wrap.
    while (result < 0 && size - offset > 4) {
        const auto n = LoadLe32Signed(list + offset);
        offset += 4;
        // Still signed here, so a negative length reaches the next test, which rejects it before
        // the cast.
        if (n > limit) {
            LogPrintf("packet length error! len = %ld", static_cast<long>(n));
            result = 0;
        } else if (n < 0 || static_cast<std::uint32_t>(n) > size - offset) {
            LogPrintf("packet decompose error! len = %ld", static_cast<long>(n));
            result = 0;
        } else {
            try {
                // An empty piece is counted but not appended, as a result of 0 means failure here.
                if (n > 0 && output.Append(list + offset, static_cast<std::uint32_t>(n)) == 0) {
                    LogPrintf("packet decompose error! len = %ld", static_cast<long>(n));
                    result = 0;
                }
            } catch (const std::bad_alloc&) {
                LogPrintf("packet decompose error! len = %ld", static_cast<long>(n));
                result = 0;
            }
            offset += static_cast<std::uint32_t>(n);
            ++pieces;
        }
    }
    if (result == 0) {
        // Pieces joined before the failure are dropped.
        output.Clear();
        return 0;
    }
    return pieces;
}

int JoinChunks(CDataBuffer& input, CDataBuffer& output, int limit)
{
    // The list lies in input's own storage, so input is cleared only afterwards, on failure too.
    const int pieces = JoinChunkList(input.GetAt(0), input.GetSize(), output, limit);
    input.Clear();
    return pieces;
}
