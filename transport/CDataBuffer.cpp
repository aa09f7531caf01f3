#include "transport/CDataBuffer.h"

#include <cstring>
#include <vector>

namespace {

// `n` rounded up to a multiple of 1024; false when that does not fit a 32-bit count.
bool RoundUp1024(std::uint32_t n, std::uint32_t* rounded)
{
    if (n > CDataBuffer::kMaxCapacity)
        return false;
    *rounded = (n + 1023u) & ~1023u;
    return true;
}

} // namespace

CDataBuffer::~CDataBuffer()
{
    delete[] m_begin;
}

std::uint8_t* CDataBuffer::GetAt(std::uint32_t offset)
{
    if (!m_begin || offset > GetSize())
        return nullptr;
    return m_begin + offset;
}

const std::uint8_t* CDataBuffer::GetAt(std::uint32_t offset) const
{
    if (!m_begin || offset > GetSize())
        return nullptr;
    return m_begin + offset;
}

void CDataBuffer::Reallocate(std::uint32_t capacity)
{
    const std::uint32_t size = GetSize();
    auto* block = new std::uint8_t[capacity];
    if (size > 0)
        // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker): a buffer that holds bytes has a block
        std::memcpy(block, m_begin, size);
    delete[] m_begin;
    m_begin = block;
    m_end = block + size;
    m_capacity = capacity;
}

std::uint32_t CDataBuffer::Reserve(std::uint32_t n)
{
    std::uint32_t rounded = 0;
    if (!RoundUp1024(n, &rounded))
        return 0;
    if (m_capacity < n)
        Reallocate(rounded);
    return m_capacity;
}

std::uint32_t CDataBuffer::Fit(std::uint32_t n)
{
    std::uint32_t rounded = 0;
    if (!RoundUp1024(n, &rounded))
        return 0;
    if (GetSize() < n && m_capacity < rounded)
        Reallocate(rounded);
    return m_capacity;
}

void CDataBuffer::Clear()
{
    m_end = m_begin;
    Fit(1024);
}

const std::uint8_t* CDataBuffer::GrowFor(const void* bytes, std::uint32_t n, std::vector<std::uint8_t>* own)
{
    if (!bytes || n == 0 || n > kMaxCapacity - GetSize())
        return nullptr;
    const auto* src = static_cast<const std::uint8_t*>(bytes);
    // Bytes taken from this buffer itself must survive a move of the block.
    if (m_begin && src >= m_begin && src < m_begin + m_capacity) {
        own->assign(src, src + n);
        src = own->data();
    }
    Reserve(GetSize() + n);
    return src;
}

std::uint32_t CDataBuffer::Append(const void* bytes, std::uint32_t n)
{
    std::vector<std::uint8_t> own;
    const std::uint8_t* src = GrowFor(bytes, n, &own);
    if (!src)
        return 0;
    std::memcpy(m_end, src, n);
    m_end += n;
    return n;
}

std::uint32_t CDataBuffer::Prepend(const void* bytes, std::uint32_t n)
{
    std::vector<std::uint8_t> own;
    const std::uint8_t* src = GrowFor(bytes, n, &own);
    if (!src)
        return 0;
    const std::uint32_t size = GetSize();
    // The block exists here: Reserve of a non-zero count within kMaxCapacity always leaves one.
    // NOLINTBEGIN(clang-analyzer-core.NonNullParamChecker): the analyzer cannot see that invariant
    if (size > 0)
        std::memmove(m_begin + n, m_begin, size); // the two ranges overlap whenever size > n
    std::memcpy(m_begin, src, n);
    // NOLINTEND(clang-analyzer-core.NonNullParamChecker)
    m_end += n;
    return n;
}

std::uint32_t CDataBuffer::Discard(std::uint32_t n)
{
    if (n > m_capacity)
        return 0;
    const std::uint32_t size = GetSize();
    if (n >= size) {
        m_end = m_begin;
        return size;
    }
    std::memmove(m_begin, m_begin + n, size - n);
    m_end -= n;
    return n;
}

std::uint32_t CDataBuffer::Truncate(std::uint32_t n)
{
    if (n < GetSize())
        m_end = m_begin + n;
    return GetSize();
}

std::uint32_t CDataBuffer::ReadFront(void* destination, std::uint32_t n)
{
    if (!destination || n > m_capacity)
        return 0;
    const std::uint32_t size = GetSize();
    const std::uint32_t count = n < size ? n : size;
    if (count > 0)
        std::memcpy(destination, m_begin, count);
    return Discard(count);
}
