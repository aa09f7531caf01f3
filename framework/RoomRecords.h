// The records of the user's stay in a room: the launch fields, the room and table records the lobby hands over,
// the player records of seats and watchers, and the head of most request bodies. They arrive from the lobby and
// the server byte for byte and are written byte for byte into game-record files, so their layouts are a format:
// 32-bit little-endian integers and fixed NUL-terminated GBK text fields. Bytes the client does not read are kept
// in the `reserved` members and carried unchanged. Plain structs with no Qt, so the board's record file can use
// them. Read them from bytes with ReadRecord (length-checked), never by casting a buffer.
#pragma once

#include "framework/BodyReader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the records are little-endian on the wire and on disk");

// The launch fields of the command line (228 bytes).
struct LaunchInfo {
    std::int32_t gameId;      // +0
    char serverHost[32];      // +4
    std::int32_t roomId;      // +36
    std::int32_t lobbyWindow; // +40 lobby window handle (the lobby link's window number)
    std::int32_t lobbyValue;  // +44 command-line field 4, written back on relaunch
    std::int32_t userId;      // +48
    std::int32_t tableNo;     // +52 -1 none
    std::int32_t chairNo;     // +56 -1 none
    std::int32_t lookerOn;    // +60 1 = the user watches
    std::int32_t relaunched;  // +64 1 = started by a relaunch
    std::int32_t serverPort;  // +68
    char reserved[28];        // +72 zero
    char windowTitle[128];    // +100
};

// The room record (444 bytes); fields not named are carried unchanged.
struct RoomInfo {
    char reserved0[12];         // +0
    std::int32_t noticeRoomNo;  // +12 room number in the downloaded notice file's name
    std::int32_t optionsA;      // +16 option bits A
    char roomName[64];          // +20
    char advertWebBase[64];     // +84
    char noticeWebBase[64];     // +148
    char roomName2[64];         // +212 shown after the room name, joined by "_"
    std::int32_t hallId;        // +276
    std::int32_t noticePeriod;  // +280 seconds
    char reserved1[8];          // +284
    std::int32_t optionsB;      // +292 option bits B
    char reserved2[8];          // +296
    std::int32_t enterValue;    // +304 copied into the enter request
    std::int32_t roomValue;     // +308 command-line field 14
    char reserved3[8];          // +312
    std::int32_t titleListFlag; // +320 non-zero: the lobby's enter data carries a title list
    char reserved4[4];          // +324
    std::int32_t roomListCount; // +328 RoomListItem entries in the lobby's enter data
    char reserved5[112];        // +332
};

// The table record (176 bytes).
struct TableInfo {
    std::int32_t tableNo;      // +0
    char reserved0[4];         // +4
    std::int32_t playerCount;  // +8 seated records that follow in the lobby's data
    std::int32_t watcherCount; // +12
    char reserved1[160];       // +16
};

// One player as the application holds it (320 bytes); user id 0 is an empty slot.
struct PlayerSlot {
    std::int32_t userId;        // +0
    std::int32_t status;        // +4 bit 0 member
    std::int32_t state;         // +8
    char reserved0[8];          // +12
    char userName[32];          // +20
    char nickName[16];          // +52
    std::int32_t gender;        // +68 1 female
    std::int32_t portraitId;    // +72
    std::int32_t clothesId;     // +76
    std::int32_t silver;        // +80
    std::int32_t levelValue;    // +84 key into the title map
    char levelTitle[16];        // +88
    std::int32_t score;         // +104
    std::int32_t expMinutes;    // +108
    std::int32_t dropCount;     // +112
    std::int32_t netSpeed;      // +116
    std::int32_t wins;          // +120
    std::int32_t losses;        // +124
    std::int32_t draws;         // +128
    std::int32_t further;       // +132 carried between the wire record and the slot
    std::int32_t expSeconds;    // +136
    std::int32_t tableNo;       // +140
    std::int32_t chairNo;       // +144 for a watcher the chair watched
    std::int32_t lookerOn;      // +148
    char reserved1[8];          // +152
    std::int32_t friendFlag;    // +160
    std::int32_t unwelcomeFlag; // +164
    std::int32_t knownFlag;     // +168 acquaintance
    char reserved2[20];         // +172
    char watchText[128];        // +192 shown under "正在旁观" in the player details
};

// The server's player record (136 bytes).
struct PlayerInfo {
    std::int32_t userId;     // +0
    std::int32_t status;     // +4
    std::int32_t state;      // +8
    std::int32_t tableNo;    // +12
    std::int32_t chairNo;    // +16
    std::int32_t gender;     // +20
    std::int32_t portraitId; // +24
    std::int32_t netSpeed;   // +28
    std::int32_t clothesId;  // +32
    char userName[32];       // +36
    char nickName[16];       // +68
    std::int32_t silver;     // +84
    std::int32_t levelValue; // +88
    std::int32_t score;      // +92
    std::int32_t dropCount;  // +96
    std::int32_t wins;       // +100
    std::int32_t losses;     // +104
    std::int32_t draws;      // +108
    std::int32_t further;    // +112
    std::int32_t expSeconds; // +116
    char reserved[16];       // +120 zero
};

// First in most request bodies (16 bytes).
struct RequestHead {
    std::int32_t userId;
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t chairNo;
};

// One room of the lobby's room list (64 bytes): the bounds that decide whether the user belongs in a higher or a
// lower room.
struct RoomListItem {
    std::int32_t roomId;    // +0
    std::int32_t silverMin; // +4
    std::int32_t silverMax; // +8
    std::int32_t scoreMin;  // +12
    std::int32_t scoreMax;  // +16
    char reserved[44];      // +20 not read
};

static_assert(sizeof(LaunchInfo) == 228 && offsetof(LaunchInfo, serverPort) == 68 &&
              offsetof(LaunchInfo, windowTitle) == 100);
static_assert(sizeof(RoomInfo) == 444 && offsetof(RoomInfo, optionsB) == 292 &&
              offsetof(RoomInfo, roomListCount) == 328);
static_assert(offsetof(RoomInfo, hallId) == 276 && offsetof(RoomInfo, enterValue) == 304 &&
              offsetof(RoomInfo, titleListFlag) == 320);
static_assert(sizeof(TableInfo) == 176 && offsetof(TableInfo, watcherCount) == 12);
static_assert(sizeof(PlayerSlot) == 320 && offsetof(PlayerSlot, score) == 104 &&
              offsetof(PlayerSlot, expSeconds) == 136);
static_assert(offsetof(PlayerSlot, friendFlag) == 160 && offsetof(PlayerSlot, knownFlag) == 168 &&
              offsetof(PlayerSlot, watchText) == 192);
static_assert(sizeof(PlayerInfo) == 136 && offsetof(PlayerInfo, userName) == 36 &&
              offsetof(PlayerInfo, expSeconds) == 116);
static_assert(sizeof(RequestHead) == 16);
static_assert(sizeof(RoomListItem) == 64 && offsetof(RoomListItem, scoreMax) == 16);

// Copies a record from `size` bytes at `data`: at most sizeof(T) bytes, the rest of the record zeroed (a
// BodyReader's Copy from the first byte). Returns the number of bytes taken. Never reads past `size`.
template <typename T> std::size_t ReadRecord(T& out, const void* data, std::size_t size)
{
    return BodyReader(data, size).Copy(0, out);
}
