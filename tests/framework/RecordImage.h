// Byte images of records built from their documented offsets, independently of the structs, so a test that
// compares a struct with an image catches a field at the wrong place.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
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

// A player record of the wire (136 bytes): id, chair, portrait, name and a level made from the id.
inline RecordImage WirePlayer(int userId, int chair, const std::string& name = "p", int portrait = 0)
{
    RecordImage w(136);
    w.Int(0, userId).Int(16, chair).Int(24, portrait).Text(36, name).Int(92, 100 + userId % 100);
    return w;
}

// A body: `head` bytes with the given words, then wire player records, then `extra` zero bytes.
inline RecordImage PlayerBody(std::size_t head, std::initializer_list<std::pair<std::size_t, int>> words,
                              const std::vector<RecordImage>& entries, std::size_t extra = 0)
{
    RecordImage b(head + 136 * entries.size() + extra);
    for (auto [offset, value] : words)
        b.Int(offset, value);
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t k = 0; k < 136; ++k)
            b.Fill(head + 136 * i + k, 1, entries[i].Bytes()[k]);
    return b;
}
