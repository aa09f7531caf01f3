// DemoApp: the application object of the developer demo. It keeps what the game's application keeps for the
// connection (the game-state buffer, the server's move list, the players' rank records) and fills the room data
// as the lobby would hand it over: the launch line, and the two players seated at the table.
#pragma once

#include "framework/CGameApp.h"
#include "game/ChessTableStore.h"

#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

class DemoApp : public CGameApp, public ChessTableStore
{
public:
    static constexpr int kUserId = 1001;
    static constexpr int kOpponentId = 2002;
    static constexpr int kRoomId = 5;
    static constexpr int kTableNo = 3;
    static constexpr int kChairNo = 0;

    DemoApp();

    // Reads the launch line the lobby would give for a seat at a table of the server at host:port, and seats the
    // user and an opponent. False when the line is not usable.
    bool LaunchAt(const std::string& host, int port);

    std::span<unsigned char> GetGameStartInfo() override { return m_state; }
    std::vector<MoveRecord>& ServerMoves() override { return m_moves; }
    void InsertRankInfo(const RankInfo& rank) override { m_ranks[rank.userId] = rank; }
    void RefreshRankColumns() override {}

    const std::map<int, RankInfo>& Ranks() const { return m_ranks; }

private:
    std::array<unsigned char, 572> m_state{};
    std::vector<MoveRecord> m_moves;
    std::map<int, RankInfo> m_ranks;
};
