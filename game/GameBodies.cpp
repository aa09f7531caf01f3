#include "game/GameBodies.h"

#include "framework/BodyReader.h"

namespace {

constexpr std::size_t kRankEntryBytes = 164;
constexpr std::size_t kRandomTableHead = 64;

// The moves and ranks behind a game state that starts at `at`: moves from the count at +548, then `rankCount`
// rank records (those with a user).
void ReadTableGame(const BodyReader& reader, std::size_t at, int rankCount, TableGameData& out)
{
    reader.Copy(at, out.start);
    out.moves.clear();
    out.ranks.clear();
    std::size_t next = at + sizeof(GameStartInfo);
    const int moves = reader.FitCount(out.start.moveCount, next, sizeof(ServerMove));
    for (int i = 0; i < moves; ++i, next += sizeof(ServerMove)) {
        ServerMove move{};
        reader.Copy(next, move);
        out.moves.push_back(move);
    }
    const int ranks = reader.FitCount(rankCount, next, sizeof(RankInfo));
    for (int i = 0; i < ranks; ++i, next += sizeof(RankInfo)) {
        RankInfo rank{};
        reader.Copy(next, rank);
        if (rank.userId >= 1)
            out.ranks.push_back(rank);
    }
}

} // namespace

bool ReadStartNotice(const void* body, std::size_t length, StartNotice& out)
{
    const BodyReader r(body, length);
    out.userId = r.Word(0);
    out.chair = r.Chair(12);
    return out.chair != BodyReader::kNoChair;
}

int ReadAnswer(const void* body, std::size_t length)
{
    return BodyReader(body, length).Word(16);
}

bool ReadGameStart(const void* body, std::size_t length, GameStartInfo& out)
{
    const BodyReader r(body, length);
    r.Copy(0, out);
    return !r.Empty();
}

bool ReadGameResult(const void* body, std::size_t length, GameResultInfo& out)
{
    const BodyReader r(body, length);
    r.Copy(0, out);
    if (out.count < 0)
        out.count = 0;
    if (out.count > GameResultInfo::kChairs)
        out.count = GameResultInfo::kChairs;
    return !r.Empty();
}

bool ReadSettingsProposal(const void* body, std::size_t length, SettingsProposal& out)
{
    const BodyReader r(body, length);
    r.Copy(0, out);
    return r.Chair(12) != BodyReader::kNoChair;
}

bool ReadMoveNotice(const void* body, std::size_t length, MoveNotice& out)
{
    const BodyReader r(body, length);
    out.chair = r.Chair(4);
    r.Copy(8, out.move);
    out.secondsLeft[0] = r.Word(80);
    out.secondsLeft[1] = r.Word(84);
    return out.chair != BodyReader::kNoChair;
}

bool ReadUndoDone(const void* body, std::size_t length, UndoDone& out)
{
    const BodyReader r(body, length);
    out.grantedChair = r.Chair(0);
    out.askerChair = r.Chair(4);
    out.moves = r.Word(144) == 1 ? 1 : 2;
    return out.grantedChair != BodyReader::kNoChair && out.askerChair != BodyReader::kNoChair;
}

bool ReadReadyNotice(const void* body, std::size_t length, ReadyNotice& out)
{
    const BodyReader r(body, length);
    out.chair = r.Chair(12);
    out.settingsPhase = r.Word(16);
    return out.chair != BodyReader::kNoChair;
}

bool ReadPlayerOffline(const void* body, std::size_t length, int& chair)
{
    chair = BodyReader(body, length).Chair(16);
    return chair != BodyReader::kNoChair;
}

bool ReadPlayerOnline(const void* body, std::size_t length, int& chair)
{
    chair = BodyReader(body, length).Chair(8);
    return chair != BodyReader::kNoChair;
}

std::vector<RankInfo> ReadRankList(const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    std::vector<RankInfo> ranks;
    const int n = r.Count(8, 12, kRankEntryBytes);
    for (int i = 0; i < n; ++i) {
        RankInfo rank{};
        r.Copy(12 + kRankEntryBytes * static_cast<std::size_t>(i) + sizeof(PlayerInfo), rank);
        if (rank.userId >= 1)
            ranks.push_back(rank);
    }
    return ranks;
}

bool ReadRankInfo(const void* body, std::size_t length, RankInfo& out)
{
    BodyReader(body, length).Copy(0, out);
    return out.userId >= 1;
}

bool ReadPlayerLeft(const void* body, std::size_t length, PlayerLeftNotice& out)
{
    const BodyReader r(body, length);
    out.chair = r.Chair(4);
    out.quitRunningGame = r.Word(8);
    out.scoreChange = r.Word(20);
    out.silverChange = r.Word(24);
    return out.chair != BodyReader::kNoChair;
}

bool ReadUserEnterTable(const void* body, std::size_t length, PlayerInfo& player, RankInfo& rank)
{
    const BodyReader r(body, length);
    r.Copy(0, player);
    r.Copy(sizeof(PlayerInfo), rank);
    if (rank.userId < 1)
        rank = RankInfo{};
    return r.Chair(offsetof(PlayerInfo, chairNo)) != BodyReader::kNoChair;
}

bool ReadWatcherEnter(const void* body, std::size_t length, int& userId, RankInfo& rank)
{
    const BodyReader r(body, length);
    userId = r.Word(0);
    r.Copy(28, rank);
    if (rank.userId < 1)
        rank = RankInfo{};
    return r.Has(0, 4);
}

bool ReadWatcherLeave(const void* body, std::size_t length, int& userId)
{
    const BodyReader r(body, length);
    userId = r.Word(0);
    return r.Has(0, 4);
}

bool ReadEnterReply(const void* data, std::size_t length, TableGameData& out)
{
    const BodyReader r(data, length);
    if (r.Empty())
        return false;
    ReadTableGame(r, 0, 2, out);
    return true;
}

bool ReadRandomTableGame(const void* body, std::size_t length, TableGameData& out)
{
    const BodyReader r(body, length);
    const std::int32_t players = r.Word(8);
    // The table has eight seats: a longer player list is no random table (the framework ignores it as well).
    if (!r.Has(0, kRandomTableHead) || players < 0 || players > BodyReader::kChairs ||
        r.FitCount(players, kRandomTableHead, sizeof(PlayerInfo)) != players)
        return false;
    const std::size_t at = kRandomTableHead + sizeof(PlayerInfo) * static_cast<std::size_t>(players);
    if (r.Left(at) == 0)
        return false;
    GameStartInfo start{};
    r.Copy(at, start);
    ReadTableGame(r, at, start.rankCount, out);
    return true;
}
