// Field-by-field access for the fixed layouts of record files: 32-bit little-endian integers (through
// platform/ByteOrder.h) and fixed text fields are read and written one by one at their offsets, never by casting a
// buffer to a struct.
#pragma once

#include "platform/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Walks the bytes of one record: Int32 and Bytes encode (Writer) or decode (Reader) the next field.
class FieldWriter
{
public:
    explicit FieldWriter(unsigned char* out) : m_out(out) {}
    void Int32(std::int32_t v)
    {
        StoreLe32(m_out + m_pos, static_cast<std::uint32_t>(v));
        m_pos += 4;
    }
    template <std::size_t N> void Bytes(const char (&field)[N])
    {
        std::memcpy(m_out + m_pos, field, N);
        m_pos += N;
    }
    std::size_t Offset() const { return m_pos; }

private:
    unsigned char* m_out;
    std::size_t m_pos = 0;
};

class FieldReader
{
public:
    explicit FieldReader(const unsigned char* in) : m_in(in) {}
    void Int32(std::int32_t& v)
    {
        v = LoadLe32Signed(m_in + m_pos);
        m_pos += 4;
    }
    template <std::size_t N> void Bytes(char (&field)[N])
    {
        std::memcpy(field, m_in + m_pos, N);
        m_pos += N;
    }
    std::size_t Offset() const { return m_pos; }

private:
    const unsigned char* m_in;
    std::size_t m_pos = 0;
};
