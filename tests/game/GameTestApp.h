// An application object for the game's tests: the game-state buffer, the server's move list and the rank
// records, as the game's application keeps them.
#pragma once

#include "framework/CGameApp.h"
#include "game/ChessTableStore.h"

#include <array>
#include <map>

class GameTestApp : public CGameApp, public ChessTableStore
{
public:
    GameTestApp() : CGameApp("qnbe", 31310, 6, 1) {}
    std::span<unsigned char> GetGameStartInfo() override { return state; }
    std::vector<MoveRecord>& ServerMoves() override { return moves; }
    void InsertRankInfo(const RankInfo& rank) override { ranks[rank.userId] = rank; }
    void RefreshRankColumns() override { ++refreshes; }

    std::array<unsigned char, 572> state{};
    std::vector<MoveRecord> moves;
    std::map<int, RankInfo> ranks;
    int refreshes = 0;
};
