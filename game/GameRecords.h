// The records of the game's protocol. All fields are 32-bit little-endian signed integers unless noted; bytes
// named reserved are neither read nor set by the client and go out as zero in what it builds. Plain structs
// without Qt: the board's record file keeps words of GameStartInfo and the move list comes as ServerMove.
//
//   SettingsProposal (60)  the terms one player proposes: the proposer's RequestHead (chair at +12), total
//                          minutes, countdown seconds once the total is used up, undo allowed, prize, try-play
//                          allowed at +40
//   ServerMove (68)        one move in the server's layout: piece, from row/column, to row/column, milliseconds
//                          used, move number, captured piece (-1 none), flags (1 capture, 2 check), four chased
//                          pieces (-1 none)
//   GameStartInfo (572)    the table's game state at game start and on entering: game number, red chair, whether
//                          a game runs, whose clock runs and how long the current move took, the terms, the base
//                          score, and the counts of the moves (and, at a random table, rank records) behind it
//   GameResultInfo (632)   the result of a game: flags (2 agreed draw, 4 resignation, 8 time-out, 0x20 and 0x40
//                          rule draws, 0x80 a player quit, none a win by play), per-chair arrays of 8 entries of
//                          which the first n are valid, the void flag, strength changes
//   RankInfo (28)          a ranked-match record: user id and strength score; a user id below 1 is no record
#pragma once

#include "framework/RoomRecords.h"

#include <cstddef>
#include <cstdint>

struct SettingsProposal {
    RequestHead head;              // +0
    std::int32_t totalMinutes;     // +16
    std::int32_t countdownSeconds; // +20
    std::int32_t undoAllowed;      // +24
    std::int32_t prize;            // +28
    char reserved0[8];             // +32
    std::int32_t tryPlayAllowed;   // +40
    char reserved1[16];            // +44
};

struct ServerMove {
    std::int32_t piece;        // +0
    std::int32_t fromRow;      // +4
    std::int32_t fromColumn;   // +8
    std::int32_t reserved0;    // +12
    std::int32_t toRow;        // +16
    std::int32_t toColumn;     // +20
    std::int32_t reserved1;    // +24
    std::int32_t timeUsed;     // +28 milliseconds
    std::int32_t moveNumber;   // +32
    std::int32_t captured;     // +36
    std::int32_t flags;        // +40
    std::int32_t chased[4];    // +44
    std::int32_t reserved2[2]; // +60
};

struct GameStartInfo {
    char reserved0[8];             // +0
    std::int32_t rankCount;        // +8 RankInfo records behind the move list (random table only)
    char reserved1[112];           // +12
    std::int32_t gameNumber;       // +124
    std::int32_t redChair;         // +128
    char reserved2[48];            // +132
    std::int32_t gameRunning;      // +180
    std::int32_t clockChair;       // +184
    char reserved3[128];           // +188
    std::int32_t baseScore;        // +316
    char reserved4[104];           // +320
    std::int32_t moveUsedMs;       // +424
    char reserved5[16];            // +428
    std::int32_t carried444;       // +444 carried into the record header and back
    std::int32_t carried448;       // +448
    std::int32_t totalMinutes;     // +452
    std::int32_t countdownSeconds; // +456
    std::int32_t undoAllowed;      // +460
    std::int32_t prize;            // +464
    char reserved6[80];            // +468
    std::int32_t moveCount;        // +548 ServerMove records behind the 572 bytes
    char reserved7[4];             // +552
    std::int32_t secondsLeft[2];   // +556 chair 0, +560 chair 1 (ranked rooms)
    char reserved8[8];             // +564
};

struct GameResultInfo {
    static constexpr int kChairs = 8;
    std::int32_t flags;                   // +0
    char reserved0[4];                    // +4
    std::int32_t count;                   // +8
    char reserved1[40];                   // +12
    std::int32_t redWon;                  // +52
    char reserved2[104];                  // +56
    std::int32_t scoreBefore[kChairs];    // +160
    std::int32_t silverBefore[kChairs];   // +192
    char reserved3[64];                   // +224
    std::int32_t scoreChange[kChairs];    // +288
    std::int32_t silverChange[kChairs];   // +320
    char reserved4[32];                   // +352
    std::int32_t levelValue[kChairs];     // +384
    char levelTitle[kChairs][16];         // +416
    char reserved5[32];                   // +544
    std::int32_t voidGame;                // +576
    char reserved6[20];                   // +580
    std::int32_t strengthChange[kChairs]; // +600
};

struct RankInfo {
    std::int32_t userId;   // +0
    std::int32_t strength; // +4
    char reserved[20];     // +8
};

inline constexpr std::int32_t kResultAgreedDraw = 0x2;
inline constexpr std::int32_t kResultResigned = 0x4;
inline constexpr std::int32_t kResultTimeOut = 0x8;
inline constexpr std::int32_t kResultNoCaptureDraw = 0x20;
inline constexpr std::int32_t kResultNoAttackerDraw = 0x40;
inline constexpr std::int32_t kResultPlayerQuit = 0x80;

static_assert(sizeof(SettingsProposal) == 60 && offsetof(SettingsProposal, totalMinutes) == 16 &&
              offsetof(SettingsProposal, prize) == 28 && offsetof(SettingsProposal, tryPlayAllowed) == 40);
static_assert(sizeof(ServerMove) == 68 && offsetof(ServerMove, toRow) == 16 && offsetof(ServerMove, timeUsed) == 28 &&
              offsetof(ServerMove, captured) == 36 && offsetof(ServerMove, chased) == 44);
static_assert(sizeof(GameStartInfo) == 572 && offsetof(GameStartInfo, rankCount) == 8 &&
              offsetof(GameStartInfo, gameNumber) == 124 && offsetof(GameStartInfo, redChair) == 128 &&
              offsetof(GameStartInfo, gameRunning) == 180 && offsetof(GameStartInfo, clockChair) == 184 &&
              offsetof(GameStartInfo, baseScore) == 316 && offsetof(GameStartInfo, moveUsedMs) == 424 &&
              offsetof(GameStartInfo, carried444) == 444 && offsetof(GameStartInfo, totalMinutes) == 452 &&
              offsetof(GameStartInfo, prize) == 464 && offsetof(GameStartInfo, moveCount) == 548 &&
              offsetof(GameStartInfo, secondsLeft) == 556);
static_assert(sizeof(GameResultInfo) == 632 && offsetof(GameResultInfo, count) == 8 &&
              offsetof(GameResultInfo, redWon) == 52 && offsetof(GameResultInfo, scoreBefore) == 160 &&
              offsetof(GameResultInfo, silverBefore) == 192 && offsetof(GameResultInfo, scoreChange) == 288 &&
              offsetof(GameResultInfo, silverChange) == 320 && offsetof(GameResultInfo, levelValue) == 384 &&
              offsetof(GameResultInfo, levelTitle) == 416 && offsetof(GameResultInfo, voidGame) == 576 &&
              offsetof(GameResultInfo, strengthChange) == 600);
static_assert(sizeof(RankInfo) == 28);
