// BodyReader: reads the fields of a reply or notification body from the server without ever leaving it.
//
// Bodies come from the network with a length that nothing guarantees to match the layout their code promises, so
// every fixed-offset read goes through one of these rules: a 32-bit (or 64-bit) word that does not lie wholly
// inside the body reads as 0; a text past the body is empty, and a text inside it ends at its NUL, at its field's
// end or at the body's end, whichever comes first; a copy into a fixed record takes at most the record's size of
// what the body holds and zeroes the rest; a count of entries is capped by the number of entries that fit behind
// its first entry (and by the list's own limit); a chair outside 0-7 is refused (-1). Plain C++, no Qt, so the
// game's records and the fuzz targets can use it.
#pragma once

#include "platform/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class BodyReader
{
public:
    static constexpr int kNoChair = -1;
    static constexpr int kChairs = 8;

    // A body of `length` bytes at `data`; a null body reads as an empty one whatever its length says.
    BodyReader(const void* data, std::size_t length)
        : m_data(static_cast<const unsigned char*>(data)), m_length(data ? length : 0)
    {
    }

    std::size_t Length() const { return m_length; }
    bool Empty() const { return m_length == 0; }

    // True when the `n` bytes at `offset` lie wholly inside the body.
    bool Has(std::size_t offset, std::size_t n) const { return offset <= m_length && n <= m_length - offset; }

    // The bytes from `offset` on, or null when the offset is at or past the end.
    const unsigned char* At(std::size_t offset) const { return offset < m_length ? m_data + offset : nullptr; }
    // Bytes held from `offset` to the end (0 past it).
    std::size_t Left(std::size_t offset) const { return offset < m_length ? m_length - offset : 0; }

    // The signed little-endian word at `offset`; 0 unless all four bytes are in the body.
    std::int32_t Word(std::size_t offset) const { return Has(offset, 4) ? LoadLe32Signed(m_data + offset) : 0; }

    // The signed little-endian 64-bit value at `offset`; 0 unless all eight bytes are in the body.
    std::int64_t Int64(std::size_t offset) const
    {
        return Has(offset, 8) ? static_cast<std::int64_t>(LoadLe64(m_data + offset)) : 0;
    }

    // The NUL-terminated text at `offset`, at most `field` bytes long and never past the body; empty past it.
    std::string Text(std::size_t offset, std::size_t field = static_cast<std::size_t>(-1)) const
    {
        const std::size_t n = Left(offset) < field ? Left(offset) : field;
        if (n == 0)
            return {};
        const auto* p = reinterpret_cast<const char*>(m_data + offset);
        const void* nul = std::memchr(p, 0, n);
        return std::string(p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : n);
    }

    // Copies `size` bytes from `offset` into `out`: what the body holds of them, the rest zeroed. Returns the
    // number of bytes taken from the body.
    std::size_t CopyBytes(std::size_t offset, void* out, std::size_t size) const
    {
        const std::size_t n = Left(offset) < size ? Left(offset) : size;
        if (n)
            std::memcpy(out, m_data + offset, n);
        if (n < size)
            std::memset(static_cast<unsigned char*>(out) + n, 0, size - n);
        return n;
    }

    // A fixed record from `offset` (CopyBytes over the record's size).
    template <typename T> std::size_t Copy(std::size_t offset, T& out) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return CopyBytes(offset, &out, sizeof(T));
    }

    // How many entries of `entrySize` bytes from `firstEntry` on the body really holds, of the `count` it claims:
    // a negative count gives 0, and the result is at most `limit`.
    int FitCount(std::int32_t count, std::size_t firstEntry, std::size_t entrySize, int limit = 0x7FFFFFFF) const
    {
        if (count <= 0 || entrySize == 0)
            return 0;
        const std::size_t fits = Left(firstEntry) / entrySize;
        std::size_t n = static_cast<std::size_t>(count) < fits ? static_cast<std::size_t>(count) : fits;
        if (limit >= 0 && n > static_cast<std::size_t>(limit))
            n = static_cast<std::size_t>(limit);
        return static_cast<int>(n);
    }

    // The count at `countOffset` capped as FitCount does.
    int Count(std::size_t countOffset, std::size_t firstEntry, std::size_t entrySize, int limit = 0x7FFFFFFF) const
    {
        return FitCount(Word(countOffset), firstEntry, entrySize, limit);
    }

    // The chair at `offset` when it is 0-7 and lies in the body, else kNoChair.
    int Chair(std::size_t offset) const
    {
        if (!Has(offset, 4))
            return kNoChair;
        return IsChair(Word(offset)) ? Word(offset) : kNoChair;
    }

    static bool IsChair(std::int32_t value) { return value >= 0 && value < kChairs; }

private:
    const unsigned char* m_data;
    std::size_t m_length;
};
