// Readers of the bodies the server sends the framework: the notifications that change the table and its seats,
// the data of the enter reply for a running game and the silver limits of a refused start. Each reads through a
// BodyReader. A body shorter than its layout is refused (false), so that a cut notification changes nothing; a
// player list must hold every record it counts (a negative count is refused), and at most the table's eight
// seats of it are kept.
#pragma once

#include "framework/RoomRecords.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The players of a table in the order of the list, at most eight.
using TablePlayers = std::vector<PlayerInfo>;

// NTF_RANDOM_TABLE (head of 64 bytes): +4 the new table, +8 the player count, +12 one user id per chair in the
// order of the list, +64 the players. The game's part follows the list (at `end`).
struct RandomTableNotice {
    int tableNo = 0;
    std::array<int, 8> chairUsers{};
    TablePlayers players;
    std::size_t end = 0;
};
bool ReadRandomTable(const void* body, std::size_t length, RandomTableNotice& out);

// NTF_TABLE_CHANGED (head of 68 bytes): +8 the new table, +12 the own chair, +16 the player count, +68 the
// players, each to go to the chair its record names.
struct TableChangeNotice {
    int tableNo = 0;
    int ownChair = 0;
    TablePlayers players;
};
bool ReadTableChange(const void* body, std::size_t length, TableChangeNotice& out);

// The data of REPLY_ENTER_RUNNING (head of 60 bytes): +8 the player count, +60 the seated players in chair order,
// then the table's game state (the rest of the body, possibly empty).
struct TableStatus {
    TablePlayers players;
    std::span<const unsigned char> gameState;
};
bool ReadTableStatus(const void* data, std::size_t length, TableStatus& out);

// NTF_NAMES_CHANGED: for each of the eight chairs (52 bytes each) +0 the user id, +4 his name (a 48-byte field).
struct SeatName {
    int userId = 0;
    std::string name;
};
bool ReadSeatNames(const void* body, std::size_t length, std::array<SeatName, 8>& out);

// NTF_RECHARGE (chair at +112) and NTF_BALANCE_UPDATE (chair at +152): +0 user id, +4 kind, +8 currency (0
// silver, 1 score), +12 game id, +24 the new amount, then the chair.
struct BalanceNotice {
    int userId = 0;
    int kind = 0;
    int currency = 0;
    int gameId = 0;
    int amount = 0;
    int chair = -1;
};
bool ReadRecharge(const void* body, std::size_t length, BalanceNotice& out);
bool ReadBalanceUpdate(const void* body, std::size_t length, BalanceNotice& out);

// NTF_SCORE_RESULT: +0 user id, +8 chair, +12 the change of the score.
struct ScoreResult {
    int userId = 0;
    int chair = -1;
    int change = 0;
};
bool ReadScoreResult(const void* body, std::size_t length, ScoreResult& out);

// NTF_NEW_CLOTHES (value: the clothes id) and NTF_MEMBERSHIP (value: the member flag): +0 user id, +4 chair,
// +8 the value.
struct PlayerValueNotice {
    int userId = 0;
    int chair = 0;
    int value = 0;
};
bool ReadPlayerValue(const void* body, std::size_t length, PlayerValueNotice& out);

// The data of the start replies 210090 and 210091: +8 the own silver, +12 the room's limit.
struct SilverLimits {
    int silver = 0;
    int limit = 0;
};
bool ReadSilverLimits(const void* data, std::size_t length, SilverLimits& out);
