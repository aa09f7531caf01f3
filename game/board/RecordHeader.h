// The head of a game record file (1356 bytes), also kept by the board for the current and the loaded game:
//
//   +0 "LKWXQZY" and a NUL   +8 local date of the game start (year * 10000 + month * 100 + day)
//   +12 local time (hour * 10000 + minute * 100 + second)   +16 game number   +20 0   +24 chair of the Red player
//   +28 total minutes   +32 countdown seconds per move   +36 prize   +40 undo allowed (0/1)
//   +44, +48 two words of the game-start record carried unchanged   +52 1304 bytes of zero
//
// Integers are 32-bit little-endian. The words at +16 ... +48 come from the game-start record (GameStartInfo,
// 572 bytes) at its offsets 124, 128, 452, 456, 464, 460, 444 and 448, and go back there for a review.
#pragma once

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>

inline constexpr char kRecordMagic[8] = "LKWXQZY";
inline constexpr std::size_t kRecordHeaderSize = 1356;

struct RecordHeader {
    char magic[8];
    std::int32_t date;
    std::int32_t time;
    std::int32_t gameNumber;
    std::int32_t zero;
    std::int32_t redChair;
    std::int32_t totalMinutes;
    std::int32_t countdownSeconds;
    std::int32_t prize;
    std::int32_t undoAllowed;
    std::int32_t startWord444;
    std::int32_t startWord448;
    char reserved[1304];
};
static_assert(sizeof(RecordHeader) == kRecordHeaderSize && offsetof(RecordHeader, gameNumber) == 16 &&
              offsetof(RecordHeader, redChair) == 24 && offsetof(RecordHeader, startWord448) == 48 &&
              offsetof(RecordHeader, reserved) == 52);

// Offsets in the game-start record of the words the header keeps, in the order of the header's fields at
// +16, +24, +28, +32, +36, +40, +44, +48.
inline constexpr std::size_t kStartInfoWordOffsets[8] = {124, 128, 452, 456, 464, 460, 444, 448};

// A header filled for a game starting now: the magic, the date and time of `now`, and the words of the game-start
// record's bytes (words beyond `size` count as 0).
RecordHeader MakeRecordHeader(const void* gameStartInfo, std::size_t size, const LocalTime& now);

// Writes the header's words back into the game-start record's bytes (only the words that fit in `size`).
void HeaderToStartInfoBytes(const RecordHeader& header, void* gameStartInfo, std::size_t size);

// The 1356 bytes of a header, field by field, and back.
void EncodeRecordHeader(const RecordHeader& header, unsigned char* out);
RecordHeader DecodeRecordHeader(const unsigned char* in);
