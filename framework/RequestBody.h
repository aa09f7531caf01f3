// RequestBody: a request body of a fixed length, zeroed, filled field by field at the offsets of its layout.
// Words are written little-endian; a text goes into its field cut on a GBK character boundary with a NUL behind
// it; a record is copied in byte for byte. Writes that would run past the body are ignored, so a wrong offset
// can never overrun it.
#pragma once

#include "platform/ByteOrder.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

class RequestBody
{
public:
    explicit RequestBody(std::size_t length) : m_bytes(length, 0) {}

    RequestBody& Word(std::size_t offset, std::int32_t value)
    {
        if (Fits(offset, 4))
            StoreLe32(m_bytes.data() + offset, static_cast<std::uint32_t>(value));
        return *this;
    }

    // The text in a field of `field` bytes: at most field - 1 bytes and a NUL.
    RequestBody& Text(std::size_t offset, std::size_t field, std::string_view text)
    {
        if (Fits(offset, field))
            GbkCopyField(reinterpret_cast<char*>(m_bytes.data() + offset), field, text);
        return *this;
    }

    template <typename T> RequestBody& Record(std::size_t offset, const T& record)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (Fits(offset, sizeof(T)))
            std::memcpy(m_bytes.data() + offset, &record, sizeof(T));
        return *this;
    }

    const unsigned char* Data() const { return m_bytes.data(); }
    int Length() const { return static_cast<int>(m_bytes.size()); }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    bool Fits(std::size_t offset, std::size_t n) const
    {
        return offset <= m_bytes.size() && n <= m_bytes.size() - offset;
    }

    std::vector<unsigned char> m_bytes;
};
