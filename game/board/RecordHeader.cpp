#include "game/board/RecordHeader.h"

#include "game/board/ByteFields.h"

#include <array>
#include <cstring>

namespace {

template <typename Walker, typename Header> void Walk(Walker& w, Header& h)
{
    w.Bytes(h.magic);
    w.Int32(h.date);
    w.Int32(h.time);
    w.Int32(h.gameNumber);
    w.Int32(h.zero);
    w.Int32(h.redChair);
    w.Int32(h.totalMinutes);
    w.Int32(h.countdownSeconds);
    w.Int32(h.prize);
    w.Int32(h.undoAllowed);
    w.Int32(h.startWord444);
    w.Int32(h.startWord448);
    w.Bytes(h.reserved);
}

template <typename Header> auto StartWords(Header& h)
{
    return std::array<decltype(&h.gameNumber), 8>{&h.gameNumber, &h.redChair,    &h.totalMinutes, &h.countdownSeconds,
                                                  &h.prize,      &h.undoAllowed, &h.startWord444, &h.startWord448};
}

} // namespace

RecordHeader MakeRecordHeader(const void* gameStartInfo, std::size_t size, const LocalTime& now)
{
    RecordHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.magic, kRecordMagic, sizeof h.magic);
    h.date = now.year * 10000 + now.month * 100 + now.day;
    h.time = now.hour * 10000 + now.minute * 100 + now.second;
    auto words = StartWords(h);
    const auto* bytes = static_cast<const unsigned char*>(gameStartInfo);
    for (int i = 0; i < 8; ++i)
        if (bytes && kStartInfoWordOffsets[i] + 4 <= size)
            *words[i] = LoadLe32Signed(bytes + kStartInfoWordOffsets[i]);
    return h;
}

void HeaderToStartInfoBytes(const RecordHeader& header, void* gameStartInfo, std::size_t size)
{
    auto words = StartWords(header);
    auto* bytes = static_cast<unsigned char*>(gameStartInfo);
    for (int i = 0; i < 8; ++i)
        if (bytes && kStartInfoWordOffsets[i] + 4 <= size)
            StoreLe32(bytes + kStartInfoWordOffsets[i], static_cast<std::uint32_t>(*words[i]));
}

void EncodeRecordHeader(const RecordHeader& header, unsigned char* out)
{
    FieldWriter w(out);
    Walk(w, header);
}

RecordHeader DecodeRecordHeader(const unsigned char* in)
{
    RecordHeader h;
    FieldReader r(in);
    Walk(r, h);
    return h;
}
