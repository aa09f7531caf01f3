// Little-endian field access for the fixed layouts of record files: 32-bit integers and fixed text fields are
// read and written one by one at their offsets, never by casting a buffer to a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void PutInt32(unsigned char* p, std::int32_t v)
{
    std::uint32_t u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline std::int32_t GetInt32(const unsigned char* p)
{
    std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Walks the bytes of one record: Int32 and Bytes encode (Writer) or decode (Reader) the next field.
class FieldWriter
{
public:
    explicit FieldWriter(unsigned char* out) : m_out(out) {}
    void Int32(std::int32_t v)
    {
        PutInt32(m_out + m_pos, v);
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
        v = GetInt32(m_in + m_pos);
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
