// CDataBuffer: the growable byte block that carries every byte stream of the transport (socket input, packet
// reassembly, codec layers, chunk lists).
//
// The buffer holds the bytes from its first byte up to its end; the block behind them is owned by the buffer and
// its capacity is always a multiple of 1024 bytes (0 before the first allocation). All counts are unsigned 32-bit.
// A request that would need more than 2^32 - 1024 bytes fails with 0 and leaves the buffer as it was; running out
// of memory throws std::bad_alloc, which ends the operation that needed the memory. The buffer is not shared
// between threads without a lock of its owner.
#pragma once

#include <cstdint>
#include <vector>

class CDataBuffer
{
public:
    // The largest capacity a buffer can have (the largest multiple of 1024 that a 32-bit count holds).
    static constexpr std::uint32_t kMaxCapacity = 0xFFFFFC00u;

    CDataBuffer() = default;
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    virtual ~CDataBuffer();

    // Bytes held (0 while no block exists).
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_end - m_begin); }
    // Capacity of the block in bytes.
    std::uint32_t GetCapacity() const { return m_capacity; }
    // The byte at `offset` from the first byte; `offset` may equal the size (one past the last byte). Null when
    // the offset lies beyond the bytes held or no block exists.
    std::uint8_t* GetAt(std::uint32_t offset);
    const std::uint8_t* GetAt(std::uint32_t offset) const;

    // Makes the capacity at least `n` (rounded up to a multiple of 1024), moving the content into a new block when
    // it grows. The capacity afterwards, or 0 when `n` is beyond kMaxCapacity.
    std::uint32_t Reserve(std::uint32_t n);
    // When fewer than `n` bytes are held and the capacity is below `n` rounded up to 1024, moves the content into a
    // block of that size; never shrinks. The capacity afterwards, or 0 when `n` is beyond kMaxCapacity.
    std::uint32_t Fit(std::uint32_t n);
    // Drops all bytes; the emptied buffer keeps a block of at least 1024 bytes.
    void Clear();

    // Copies `n` bytes behind the last byte: `n`, or 0 when nothing was added (no bytes given, or the size would
    // pass kMaxCapacity). `bytes` may point into this buffer.
    std::uint32_t Append(const void* bytes, std::uint32_t n);
    // Copies `n` bytes in front of the first byte, the old bytes following them: `n`, or 0 as for Append.
    // `bytes` may point into this buffer.
    std::uint32_t Prepend(const void* bytes, std::uint32_t n);

    // Drops the first `n` bytes and moves the rest to the front. `n` above the capacity drops nothing and gives 0;
    // `n` above the size drops everything. The number of bytes dropped.
    std::uint32_t Discard(std::uint32_t n);
    // Keeps the first `n` bytes and drops those behind them; nothing changes when `n` is not below the size. The
    // size afterwards.
    std::uint32_t Truncate(std::uint32_t n);
    // As Discard, copying the dropped bytes to `destination` first; only bytes the buffer holds are copied, and
    // the result tells how many. Nothing happens (0) without a destination.
    std::uint32_t ReadFront(void* destination, std::uint32_t n);

private:
    // Moves the content into a new block of `capacity` bytes (a multiple of 1024, not below the size).
    void Reallocate(std::uint32_t capacity);
    // Makes room for `n` more bytes from `bytes`: where to copy them from (`bytes`, or a copy in `own` when they
    // lie in this buffer's block, which the growth may move), or null when nothing may be added.
    const std::uint8_t* GrowFor(const void* bytes, std::uint32_t n, std::vector<std::uint8_t>* own);

    std::uint8_t* m_begin = nullptr; // first byte of the block
    std::uint8_t* m_end = nullptr;   // one past the last byte held
    std::uint32_t m_capacity = 0;    // bytes in the block
};
