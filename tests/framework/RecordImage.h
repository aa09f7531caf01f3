// Byte images of records built from their documented offsets, independently of the structs, so a test that
// compares a struct with an image catches a field at the wrong place.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RecordImage
{
public:
    explicit RecordImage(std::size_t size) : m_bytes(size, 0) {}

    // A 32-bit little-endian word at `offset`.
    RecordImage& Int(std::size_t offset, std::int32_t value)
    {
        auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<unsigned char>(u >> (8 * i));
        return *this;
    }
    // Text bytes at `offset` (the NUL behind them is already there).
    RecordImage& Text(std::size_t offset, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            m_bytes.at(offset + i) = static_cast<unsigned char>(text[i]);
        return *this;
    }
    // Raw bytes at `offset`.
    RecordImage& Fill(std::size_t offset, std::size_t n, unsigned char byte)
    {
        for (std::size_t i = 0; i < n; ++i)
            m_bytes.at(offset + i) = byte;
        return *this;
    }

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    const void* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// The bytes of a record in memory.
template <typename T> std::vector<unsigned char> BytesOf(const T& record)
{
    std::vector<unsigned char> out(sizeof(T));
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}
