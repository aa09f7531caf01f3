// The record header takes the game-start record as bytes at fixed offsets (the board knows nothing of the game's
// records); these tests check that those offsets are the fields of GameStartInfo they stand for, both ways.
#include "game/GameRecords.h"
#include "game/board/RecordHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Pair {
    const char* name;
    std::int32_t RecordHeader::*header;
    std::int32_t GameStartInfo::*start;
    std::size_t offset; // the field's offset in GameStartInfo
};

// In the order of the header's words at +16, +24, +28, +32, +36, +40, +44, +48.
const Pair kPairs[] = {
    {"game number", &RecordHeader::gameNumber, &GameStartInfo::gameNumber, offsetof(GameStartInfo, gameNumber)},
    {"red chair", &RecordHeader::redChair, &GameStartInfo::redChair, offsetof(GameStartInfo, redChair)},
    {"total minutes", &RecordHeader::totalMinutes, &GameStartInfo::totalMinutes, offsetof(GameStartInfo, totalMinutes)},
    {"countdown seconds", &RecordHeader::countdownSeconds, &GameStartInfo::countdownSeconds,
     offsetof(GameStartInfo, countdownSeconds)},
    {"prize", &RecordHeader::prize, &GameStartInfo::prize, offsetof(GameStartInfo, prize)},
    {"undo allowed", &RecordHeader::undoAllowed, &GameStartInfo::undoAllowed, offsetof(GameStartInfo, undoAllowed)},
    {"word 444", &RecordHeader::startWord444, &GameStartInfo::carried444, offsetof(GameStartInfo, carried444)},
    {"word 448", &RecordHeader::startWord448, &GameStartInfo::carried448, offsetof(GameStartInfo, carried448)},
};

GameStartInfo Patterned(unsigned char fill)
{
    GameStartInfo s;
    std::memset(&s, fill, sizeof s);
    return s;
}

TEST(StartInfoRecordHeader, OffsetsAreTheNamedFields)
{
    ASSERT_EQ(std::size(kPairs), std::size(kStartInfoWordOffsets));
    for (std::size_t i = 0; i < std::size(kPairs); ++i) {
        SCOPED_TRACE(kPairs[i].name);
        EXPECT_EQ(kStartInfoWordOffsets[i], kPairs[i].offset);
    }
}

TEST(StartInfoRecordHeader, WordsGoIntoTheHeaderAndBack)
{
    // A distinct value in every named field, so a swapped pair (prize and undo, say) shows.
    GameStartInfo start = Patterned(0xEE);
    std::int32_t value = 1000;
    for (const Pair& p : kPairs)
        start.*p.start = value++;
    const LocalTime now{2026, 12, 18, 21, 5, 9};
    const RecordHeader header = MakeRecordHeader(&start, sizeof start, now);
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(header.*p.header, start.*p.start);
    }
    EXPECT_EQ(header.zero, 0);
    EXPECT_EQ(header.date, 20261218);
    EXPECT_EQ(header.time, 210509);

    // Back into a game state: the named fields take the header's words, every other byte stays as it was.
    RecordHeader loaded = header;
    value = -50;
    for (const Pair& p : kPairs)
        loaded.*p.header = value--;
    GameStartInfo back = Patterned(0x5A);
    HeaderToStartInfoBytes(loaded, &back, sizeof back);
    GameStartInfo expected = Patterned(0x5A);
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(back.*p.start, loaded.*p.header);
        expected.*p.start = loaded.*p.header;
    }
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

} // namespace
