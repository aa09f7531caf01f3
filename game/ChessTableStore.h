// ChessTableStore: where the game keeps what the enter reply brings besides the game state (which goes into the
// application's game-state buffer): the server's move list and the players' rank records, and the refresh of
// the ranked columns of the player list. The game's application implements it and hands itself to its
// connection.
#pragma once

#include "game/GameRecords.h"
#include "game/board/MoveRecord.h"

#include <vector>

class ChessTableStore
{
public:
    virtual ~ChessTableStore() = default;

    // The server's move list of the current game.
    virtual std::vector<MoveRecord>& ServerMoves() = 0;
    // Keeps the rank record of its user, replacing an earlier one.
    virtual void InsertRankInfo(const RankInfo& rank) = 0;
    // Refreshes the ranked columns of every row of the player list when there is one.
    virtual void RefreshRankColumns() = 0;
};
