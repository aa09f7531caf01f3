// Readers of the game's bodies: the records at their documented offsets, short bodies, counts that claim more
// than the body holds, and chairs outside 0-7.
#include "game/GameBodies.h"
#include "../framework/RecordImage.h"

#include <gtest/gtest.h>

namespace {

TEST(GameBodies, RecordsAtTheirOffsets)
{
    RecordImage start(572);
    start.Int(8, 2)
        .Int(124, 7)
        .Int(128, 1)
        .Int(180, 1)
        .Int(184, 0)
        .Int(316, 50)
        .Int(424, 1234)
        .Int(444, 44)
        .Int(448, 48)
        .Int(452, 20)
        .Int(456, 60)
        .Int(460, 1)
        .Int(464, 500)
        .Int(548, 3)
        .Int(556, 1199)
        .Int(560, 1170);
    GameStartInfo s{};
    ASSERT_TRUE(ReadGameStart(start.Data(), start.Size(), s));
    EXPECT_EQ(s.rankCount, 2);
    EXPECT_EQ(s.gameNumber, 7);
    EXPECT_EQ(s.redChair, 1);
    EXPECT_EQ(s.gameRunning, 1);
    EXPECT_EQ(s.baseScore, 50);
    EXPECT_EQ(s.moveUsedMs, 1234);
    EXPECT_EQ(s.carried444, 44);
    EXPECT_EQ(s.carried448, 48);
    EXPECT_EQ(s.totalMinutes, 20);
    EXPECT_EQ(s.countdownSeconds, 60);
    EXPECT_EQ(s.undoAllowed, 1);
    EXPECT_EQ(s.prize, 500);
    EXPECT_EQ(s.moveCount, 3);
    EXPECT_EQ(s.secondsLeft[0], 1199);
    EXPECT_EQ(s.secondsLeft[1], 1170);

    RecordImage result(632);
    result.Int(0, kResultResigned)
        .Int(8, 2)
        .Int(52, 1)
        .Int(160, 1000)
        .Int(164, 900)
        .Int(192, 50)
        .Int(288, 12)
        .Int(292, -12)
        .Int(320, 100)
        .Int(324, -100)
        .Int(384, 3)
        .Text(416, "title0")
        .Text(432, "title1")
        .Int(576, 1)
        .Int(600, 15)
        .Int(604, -15);
    GameResultInfo r{};
    ASSERT_TRUE(ReadGameResult(result.Data(), result.Size(), r));
    EXPECT_EQ(r.flags, kResultResigned);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.redWon, 1);
    EXPECT_EQ(r.scoreBefore[1], 900);
    EXPECT_EQ(r.silverBefore[0], 50);
    EXPECT_EQ(r.scoreChange[1], -12);
    EXPECT_EQ(r.silverChange[1], -100);
    EXPECT_EQ(r.levelValue[0], 3);
    EXPECT_STREQ(r.levelTitle[1], "title1");
    EXPECT_EQ(r.voidGame, 1);
    EXPECT_EQ(r.strengthChange[1], -15);
    result.Int(8, 99);
    ASSERT_TRUE(ReadGameResult(result.Data(), result.Size(), r));
    EXPECT_EQ(r.count, 8);
    result.Int(8, -3);
    ASSERT_TRUE(ReadGameResult(result.Data(), 100, r));
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.scoreBefore[0], 0); // past the 100 bytes

    RecordImage settings(60);
    settings.Int(0, 5).Int(12, 1).Int(16, 10).Int(20, 30).Int(24, 1).Int(28, 200).Int(40, 1);
    SettingsProposal p{};
    ASSERT_TRUE(ReadSettingsProposal(settings.Data(), settings.Size(), p));
    EXPECT_EQ(p.head.chairNo, 1);
    EXPECT_EQ(p.totalMinutes, 10);
    EXPECT_EQ(p.countdownSeconds, 30);
    EXPECT_EQ(p.prize, 200);
    EXPECT_EQ(p.tryPlayAllowed, 1);
    settings.Int(12, 8);
    EXPECT_FALSE(ReadSettingsProposal(settings.Data(), settings.Size(), p));
    EXPECT_FALSE(ReadSettingsProposal(settings.Data(), 12, p)); // no chair in the body
}

TEST(GameBodies, NotificationsWithChairs)
{
    RecordImage move(88);
    // The move from +8: piece, from row, from column, 0, to row, to column, 0, time, number, captured, flags,
    // four chased pieces.
    move.Int(4, 1)
        .Int(8, 25)
        .Int(12, 0)
        .Int(16, 4)
        .Int(24, 2)
        .Int(28, 4)
        .Int(36, 777)
        .Int(40, 2)
        .Int(44, -1)
        .Int(48, 3)
        .Int(52, 18)
        .Int(56, -1)
        .Int(60, -1)
        .Int(64, -1)
        .Int(80, 600)
        .Int(84, 590);
    MoveNotice m;
    ASSERT_TRUE(ReadMoveNotice(move.Data(), move.Size(), m));
    EXPECT_EQ(m.chair, 1);
    EXPECT_EQ(m.move.piece, 25);
    EXPECT_EQ(m.move.fromColumn, 4);
    EXPECT_EQ(m.move.toRow, 2);
    EXPECT_EQ(m.move.toColumn, 4);
    EXPECT_EQ(m.move.timeUsed, 777);
    EXPECT_EQ(m.move.moveNumber, 2);
    EXPECT_EQ(m.move.flags, 3);
    EXPECT_EQ(m.move.chased[0], 18);
    EXPECT_EQ(m.move.chased[3], -1);
    EXPECT_EQ(m.secondsLeft[0], 600);
    EXPECT_EQ(m.secondsLeft[1], 590);
    ASSERT_TRUE(ReadMoveNotice(move.Data(), 40, m)); // cut inside the move
    EXPECT_EQ(m.move.toColumn, 4);
    EXPECT_EQ(m.move.moveNumber, 0);
    EXPECT_EQ(m.secondsLeft[0], 0);

    RecordImage undo(148);
    undo.Int(0, 1).Int(4, 1).Int(144, 1);
    UndoDone u;
    ASSERT_TRUE(ReadUndoDone(undo.Data(), undo.Size(), u));
    EXPECT_EQ(u.moves, 1);
    undo.Int(144, 7);
    ASSERT_TRUE(ReadUndoDone(undo.Data(), undo.Size(), u));
    EXPECT_EQ(u.moves, 2);
    ASSERT_TRUE(ReadUndoDone(undo.Data(), 8, u));
    EXPECT_EQ(u.moves, 2); // the count past the body reads 0: two moves

    struct Case {
        const char* name;
        std::function<bool(const void*, std::size_t)> read;
        std::size_t chairAt;
    };
    const Case cases[] = {
        {"start",
         [](const void* b, std::size_t n) {
             StartNotice s;
             return ReadStartNotice(b, n, s);
         },
         12},
        {"move",
         [](const void* b, std::size_t n) {
             MoveNotice s;
             return ReadMoveNotice(b, n, s);
         },
         4},
        {"undo granted",
         [](const void* b, std::size_t n) {
             UndoDone s;
             return ReadUndoDone(b, n, s);
         },
         0},
        {"undo asker",
         [](const void* b, std::size_t n) {
             UndoDone s;
             return ReadUndoDone(b, n, s);
         },
         4},
        {"ready",
         [](const void* b, std::size_t n) {
             ReadyNotice s;
             return ReadReadyNotice(b, n, s);
         },
         12},
        {"offline",
         [](const void* b, std::size_t n) {
             int c;
             return ReadPlayerOffline(b, n, c);
         },
         16},
        {"online",
         [](const void* b, std::size_t n) {
             int c;
             return ReadPlayerOnline(b, n, c);
         },
         8},
        {"player left",
         [](const void* b, std::size_t n) {
             PlayerLeftNotice s;
             return ReadPlayerLeft(b, n, s);
         },
         4},
        {"user enters",
         [](const void* b, std::size_t n) {
             PlayerInfo p;
             RankInfo r;
             return ReadUserEnterTable(b, n, p, r);
         },
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int chair : {0, 7, 8, -1, 1000}) {
            RecordImage body(200);
            body.Int(c.chairAt, chair);
            EXPECT_EQ(c.read(body.Data(), body.Size()), chair >= 0 && chair <= 7) << chair;
        }
        RecordImage body(200);
        EXPECT_FALSE(c.read(body.Data(), c.chairAt + 3)); // the chair word is cut
        EXPECT_FALSE(c.read(nullptr, 200));
    }
}

TEST(GameBodies, RankRecordsAndLists)
{
    RecordImage list(12 + 164 * 3);
    list.Int(8, 3);
    for (int i = 0; i < 3; ++i)
        list.Int(12 + 164 * static_cast<std::size_t>(i) + 136, i == 1 ? 0 : 100 + i)
            .Int(12 + 164 * static_cast<std::size_t>(i) + 140, 1500 + i);
    std::vector<RankInfo> ranks = ReadRankList(list.Data(), list.Size());
    ASSERT_EQ(ranks.size(), 2u); // the entry with user id 0 is no record
    EXPECT_EQ(ranks[0].userId, 100);
    EXPECT_EQ(ranks[1].strength, 1502);
    list.Int(8, 1000000);
    EXPECT_EQ(ReadRankList(list.Data(), list.Size()).size(), 2u);
    EXPECT_EQ(ReadRankList(list.Data(), list.Size() - 1).size(), 1u); // the third entry is cut
    list.Int(8, -1);
    EXPECT_TRUE(ReadRankList(list.Data(), list.Size()).empty());

    RankInfo r;
    RecordImage one(28);
    one.Int(0, 5).Int(4, 1600);
    EXPECT_TRUE(ReadRankInfo(one.Data(), one.Size(), r));
    EXPECT_EQ(r.strength, 1600);
    EXPECT_TRUE(ReadRankInfo(one.Data(), 3, r)); // what the body holds of the record, zeros behind it
    EXPECT_EQ(r.userId, 5);
    EXPECT_EQ(r.strength, 0);
    one.Int(0, 0);
    EXPECT_FALSE(ReadRankInfo(one.Data(), one.Size(), r));

    RecordImage watcher(56);
    watcher.Int(0, 42).Int(28, 42).Int(32, 1700);
    int user = 0;
    ASSERT_TRUE(ReadWatcherEnter(watcher.Data(), watcher.Size(), user, r));
    EXPECT_EQ(user, 42);
    EXPECT_EQ(r.strength, 1700);
    ASSERT_TRUE(ReadWatcherEnter(watcher.Data(), 4, user, r));
    EXPECT_EQ(r.userId, 0);
    EXPECT_FALSE(ReadWatcherLeave(watcher.Data(), 3, user));

    RecordImage enters(164);
    enters.Int(0, 42).Int(16, 1).Text(36, "name").Int(136, 42).Int(140, 1800);
    PlayerInfo p;
    ASSERT_TRUE(ReadUserEnterTable(enters.Data(), enters.Size(), p, r));
    EXPECT_STREQ(p.userName, "name");
    EXPECT_EQ(r.strength, 1800);
    ASSERT_TRUE(ReadUserEnterTable(enters.Data(), 136, p, r));
    EXPECT_EQ(r.userId, 0);
}

TEST(GameBodies, RandomTableGamePart)
{
    // Two players, then the game state with one move and the two rank records its +8 announces.
    const std::size_t at = 64 + 136 * 2;
    RecordImage body(at + 572 + 68 + 28 * 2);
    body.Int(8, 2)
        .Int(at + 8, 2)
        .Int(at + 124, 3)
        .Int(at + 548, 1)
        .Int(at + 572, 9)
        .Int(at + 640, 51)
        .Int(at + 668, 52);
    TableGameData game;
    ASSERT_TRUE(ReadRandomTableGame(body.Data(), body.Size(), game));
    EXPECT_EQ(game.start.gameNumber, 3);
    ASSERT_EQ(game.moves.size(), 1u);
    EXPECT_EQ(game.moves[0].piece, 9);
    ASSERT_EQ(game.ranks.size(), 2u);
    EXPECT_EQ(game.ranks[1].userId, 52);
    body.Int(at + 8, 50); // more ranks than the body holds
    ASSERT_TRUE(ReadRandomTableGame(body.Data(), body.Size(), game));
    EXPECT_EQ(game.ranks.size(), 2u);
    EXPECT_FALSE(ReadRandomTableGame(body.Data(), at, game));     // no game state behind the players
    EXPECT_FALSE(ReadRandomTableGame(body.Data(), at - 1, game)); // the players do not fit
    body.Int(8, -1);
    EXPECT_FALSE(ReadRandomTableGame(body.Data(), body.Size(), game));
    EXPECT_FALSE(ReadEnterReply(nullptr, 10, game));

    // The player count is at most the eight seats, even when the body would hold more records.
    for (int players : {0, 8, 9}) {
        SCOPED_TRACE(players);
        const std::size_t state = 64 + 136 * static_cast<std::size_t>(players);
        RecordImage many(state + 572);
        many.Int(8, players).Int(state + 124, 6);
        TableGameData g;
        EXPECT_EQ(ReadRandomTableGame(many.Data(), many.Size(), g), players <= 8);
        if (players <= 8) {
            EXPECT_EQ(g.start.gameNumber, 6);
        }
    }
}

} // namespace
