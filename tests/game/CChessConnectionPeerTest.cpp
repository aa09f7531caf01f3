// The game's connection against the Python game server and its request catalogue over loopback TCP: entering a
// table with a running game (the game state, the server's moves and the rank records of the enter reply), a
// move answered and echoed as a move notification, the undo question's limit, ready.
#include "GameTestApp.h"
#include "PeerProcess.h"
#include "framework/CGameApp.h"
#include "game/CChessConnection.h"
#include "game/GameBodies.h"
#include "game/GameProtocolIds.h"
#include "platform/Resolver.h"
#include "platform/Text.h"
#include "platform/ThreadQueue.h"

#include <gtest/gtest.h>

namespace {

// Uses the real connection over a loopback socket, with the test application as its store. The
// connection is declared last, so it is destroyed first, while the application and the queue it
// refers to still exist.
class ChessPeer : public ::testing::Test
{
protected:
    // The player is user 1001 in chair 1, and the launch data and the seats have to agree on it.
    // The resolver hook keeps name lookups on the loopback address.
    void SetUp() override
    {
        SetResolverHook(ResolveLoopbackOnly);
        app.Launch().userId = 1001;
        app.Launch().roomId = 5;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 1;
        app.Seats()[1].userId = 1001;
        app.Seats()[0].userId = 2002;
        app.Room().optionsB = kRoomB_Ranked;
    }
    void TearDown() override
    {
        // The link goes down before the resolver hook is taken away.
        connection.Disconnect();
        SetResolverHook({});
    }
    // Starts the server with the test's script and connects to it. The order is fixed: the port is
    // known only once the server runs, and the codec and the notify queue must be set before bytes
    // can arrive. An ASSERT here leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Start(const std::string& script)
    {
        ASSERT_TRUE(peer.Start("tests/peer/gameserver.py", script, {"--module", "catalogue"}));
        connection.InitCodec();
        connection.SetNotifyThread(queue.GetId());
        int proxyFailed = 0;
        ASSERT_EQ(connection.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 1);
    }

    GameTestApp app;
    PeerProcess peer;
    ThreadQueue queue;
    CChessConnection connection{app, app};
};

TEST_F(ChessPeer, EnterWithARunningGame)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {"enter": {
        "state": {"game_number": 2, "red_chair": 1, "running": 1, "clock_chair": 0, "minutes": 20, "countdown": 60,
                  "undo": 1, "prize": 100, "used_ms": 1500, "seconds0": 1190, "seconds1": 1180},
        "moves": [{"piece": 9, "from": [9, 0], "to": [8, 0], "ms": 2100, "number": 1, "captured": -1},
                  {"piece": 23, "from": [0, 1], "to": [2, 2], "ms": 900, "number": 2, "captured": -1, "flags": 0,
                   "chased": [-1, -1, -1, -1]}],
        "ranks": [[2002, 1650], [1001, 1720]]}}})"));
    std::string text;
    ASSERT_EQ(connection.EnterGame(text), 1);
    EXPECT_EQ(app.IsResumingGame(), 1);
    // The application keeps the state as plain bytes; the cast reads them by field.
    const GameStartInfo* start = reinterpret_cast<const GameStartInfo*>(app.state.data());
    EXPECT_EQ(start->gameNumber, 2);
    EXPECT_EQ(start->redChair, 1);
    EXPECT_EQ(start->gameRunning, 1);
    EXPECT_EQ(start->totalMinutes, 20);
    EXPECT_EQ(start->moveUsedMs, 1500);
    // The script gives no count: it follows from the two moves listed there.
    EXPECT_EQ(start->moveCount, 2);
    EXPECT_EQ(start->secondsLeft[1], 1180);
    ASSERT_EQ(app.moves.size(), 2u);
    EXPECT_EQ(app.moves[0].timeUsed, 2100);
    EXPECT_EQ(std::string(app.moves[0].text), Gbk(u8"车九进一"));
    EXPECT_EQ(app.moves[1].piece, 23);
    EXPECT_EQ(app.moves[1].toColumn, 2);
    ASSERT_EQ(app.ranks.size(), 2u);
    // Ranks are looked up by user id, so their order in the script does not matter.
    EXPECT_EQ(app.ranks[1001].strength, 1720);
    EXPECT_EQ(app.refreshes, 1);
    // The enter body the server received: EnterInfo alone (no option bit B6), own id and chair.
    EXPECT_TRUE(
        peer.WaitFor({"\"event\":\"catalogue\"", "\"code\":200110", "\"length\":108", "\"body_hex\":\"e9030000"}));
}

// One move brings two things back: the reply that SendMove waits for, and the echo, which arrives
// as a notification on the queue. The questions after it take their replies from the script, by
// request id.
TEST_F(ChessPeer, MoveAnsweredAndEchoed)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {"echo_moves": true, "seconds": [600, 590],
        "answers": {"227505": {"code": 11001}, "201215": [{"code": 10}, {"code": 60031, "text": "不行"}]}}})"));
    // The captured piece is left unset here and has to come back as -1 in the echo.
    MoveInfo move;
    move.piece = 7;
    move.fromRow = 9;
    move.fromColumn = 1;
    move.toRow = 7;
    move.toColumn = 2;
    move.timeUsed = 3000;
    move.moveNumber = 1;
    int lost = 0;
    ASSERT_EQ(connection.SendMove(move, &lost), 1);
    EXPECT_EQ(lost, 0);
    ThreadMessage m;
    // Waits up to five seconds, because the echo is delivered separately from SendMove's reply.
    ASSERT_TRUE(queue.WaitMessage(m, 5000));
    // The message keeps ownership of the post, so the pointer is good only as long as m lives and
    // is not reused.
    auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->message.Code(), static_cast<std::uint32_t>(NTF_MOVE));
    MoveNotice notice;
    ASSERT_TRUE(ReadMoveNotice(post->message.data.get(), static_cast<std::size_t>(post->message.length), notice));
    EXPECT_EQ(notice.chair, 1);
    EXPECT_EQ(notice.move.piece, 7);
    EXPECT_EQ(notice.move.fromColumn, 1);
    EXPECT_EQ(notice.move.toRow, 7);
    EXPECT_EQ(notice.move.toColumn, 2);
    EXPECT_EQ(notice.move.timeUsed, 3000);
    EXPECT_EQ(notice.move.moveNumber, 1);
    EXPECT_EQ(notice.move.captured, -1);
    // The script's seconds are in chair order: 600 for chair 0 and 590 for chair 1.
    EXPECT_EQ(notice.secondsLeft[0], 600);
    EXPECT_EQ(notice.secondsLeft[1], 590);

    EXPECT_EQ(connection.AskUndo(), REPLY_ASK_LIMIT);
    // The script lists two answers for this request, and they are used up in turn: first 10, then
    // 60031.
    EXPECT_EQ(connection.AskDraw(), REPLY_OK);
    EXPECT_EQ(connection.AskDraw(), 60031);
    EXPECT_EQ(connection.ReportReady(), 1);
    EXPECT_EQ(connection.SendConcedeEx(0, 0), 1);
    // Conceding is sent without waiting for a reply, so its result says only that it went out. The
    // server's own log shows that it arrived, with its 36 bytes.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":201180", "\"wanted\":0", "\"length\":36"}));
}

} // namespace
