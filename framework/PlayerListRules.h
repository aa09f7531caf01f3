// The rules of the player list, apart from its window: which slots get a row, where a row goes, what its cells
// say, who may be called, the call record handed to the chat, and what a game's result changes in the seats.
// Players stand first, in chair order, then the watchers in the order they came. Plain C++ on the application's
// slots, so the order and the cells can be checked without a list on the screen. Texts are GBK.
#pragma once

#include "framework/RoomRecords.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CGameApp;

// The cells of one row (by column title "用户名", "级别", "积分", "银子", "旁观对象") and its portrait.
struct PlayerRowCells {
    std::string name;
    std::string level;
    std::string score;
    std::string silver;
    std::string watched; // for a watcher: the name of the player in the chair it watches
    int portraitIndex = -1; // index in the application's portrait lists; watchers get none
};

// Whether the slot gets a row: a user id and a name, and in an anonymous room where the user sits, only the
// user's own slot.
bool IsPlayerListed(const CGameApp& app, const PlayerSlot& slot);

// The index before which the slot's row goes, among rows of the users `rowUsers` (its own earlier row already
// removed): a watcher at the end, a player before the first watcher or player of a higher chair.
int PlayerRowPosition(const CGameApp& app, const std::vector<int>& rowUsers, const PlayerSlot& slot);

// The cells of the slot's row.
PlayerRowCells MakePlayerRowCells(const CGameApp& app, const PlayerSlot& slot);

// Whether the user may call `userId`: not himself, not while watching, not a watcher.
bool MayCallPlayer(const CGameApp& app, int userId);

// The record of a call the user made, laid out as the call request's body (40 bytes): own user id, room, table,
// own chair, the called user's id at +16 and his chair at +20, the rest zero.
std::array<unsigned char, 40> MakeCallRecord(const CGameApp& app, int calledUserId);

// Applies a game's result record (+8 the chair count, per chair the level value, level title, score and silver)
// to the seat slots and returns the chairs changed: in an anonymous room where the user sits only his own chair.
// A record too short for its fields changes nothing; the count is kept to 0-8.
std::vector<int> ApplyGameResultToSeats(CGameApp& app, const void* body, std::size_t length);
