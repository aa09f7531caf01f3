// The game's requests on a scripted transport (golden bodies, what each builder returns for each reply) and the
// reading of the enter reply into the application.
#include "game/CChessConnection.h"
#include "../framework/RecordImage.h"
#include "GameTestApp.h"
#include "ScriptedLink.h"
#include "game/GameProtocolIds.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kOwnId = 1001;
constexpr int kOtherId = 2002;

using Link = ScriptedLink<CChessConnection>;

// Replaces the socket with a scripted link that records requests and plays back replies. The own
// player sits in chair 0 and the opponent in chair 1.
class Chess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.Launch().userId = kOwnId;
        app.Launch().roomId = 5;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 0;
        app.Seats()[0].userId = kOwnId;
        app.Seats()[1].userId = kOtherId;
    }
    // Builds the part the request bodies share: user, room, table and chair as four integers in
    // the first 16 bytes. The rest is zero until a case fills it.
    RecordImage Head(std::size_t size, int chair = 0) const
    {
        RecordImage image(size);
        image.Int(0, kOwnId).Int(4, 5).Int(8, 3).Int(12, chair);
        return image;
    }

    GameTestApp app;
    Link link{app, app};
};

// Calls each builder once and compares the recorded request with a body written out by hand, so a
// moved field or a changed size shows up.
TEST_F(Chess, EveryGameRequestBody)
{
    MoveInfo move;
    move.piece = 9;
    move.fromRow = 9;
    move.fromColumn = 0;
    move.toRow = 7;
    move.toColumn = 0;
    move.captured = 20;
    move.timeUsed = 4321;
    move.chased[0] = 21;
    move.moveNumber = 3;
    move.flags = 3;
    // The move follows the 16-byte head, so a field's place here is its place in the move plus 16:
    // the target row at +16 lands at 32. Bytes not set must be zero. Of the chased entries only
    // the first was given; the other three keep their default of -1.
    RecordImage moveBody = Head(100);
    moveBody.Int(16, 9)
        .Int(20, 9)
        .Int(24, 0)
        .Int(32, 7)
        .Int(36, 0)
        .Int(44, 4321)
        .Int(48, 3)
        .Int(52, 20)
        .Int(56, 3)
        .Int(60, 21)
        .Int(64, -1)
        .Int(68, -1)
        .Int(72, -1);
    SettingsProposal proposal{};
    // The caller fills the head of a proposal itself, unlike requests such as the draw question,
    // which take no head as an argument.
    proposal.head = {kOwnId, 5, 3, 0};
    proposal.totalMinutes = 20;
    proposal.countdownSeconds = 60;
    proposal.undoAllowed = 1;
    proposal.prize = 500;
    proposal.tryPlayAllowed = 1;
    RecordImage proposalBody = Head(60);
    proposalBody.Int(16, 20).Int(20, 60).Int(24, 1).Int(28, 500).Int(40, 1);
    int lost = 0;
    // Each row holds the call to make, the request id, whether it waits for a reply, and the
    // expected body. The bodies are built with the table, while the calls run later in the loop.
    const struct {
        const char* name;
        std::function<void()> call;
        int id;
        int wait;
        RecordImage body;
    } cases[] = {
        {"start",
         [&] {
             link.StartMatch(RequestHead{kOwnId, 5, 3, 0});
         },
         201160, 0, Head(32)},
        {"resign", [&] { link.SendConcedeEx(0, 0); }, 201180, 0, Head(36)},
        {"own time ran out", [&] { link.SendConcedeEx(1, 0); }, 201180, 0, Head(36).Int(16, 1)},
        {"draw question", [&] { link.AskDraw(); }, 201215, 1, Head(32)},
        {"draw answer", [&] { link.AnswerDraw(1); }, 201218, 0, Head(36).Int(16, 1)},
        {"settings", [&] { link.ProposeSettings(proposal); }, 227000, 0, proposalBody},
        {"move", [&] { link.SendMove(move, &lost); }, 227010, 1, moveBody},
        {"undo question", [&] { link.AskUndo(); }, 227505, 1, Head(32)},
        {"undo answer", [&] { link.AnswerUndo(0); }, 227508, 0, Head(36)},
        {"ready after a game", [&] { link.ReportReadySetup(); }, 400009, 1, Head(36)},
        {"ready", [&] { link.ReportReady(); }, 400013, 1, Head(36)},
        {"opponent time-out from chair 0", [&] { link.ReportOpponentTimeout(); }, 400015, 0,
         Head(40).Int(16, kOtherId).Int(20, 1)},
        {"opponent time-out from chair 1",
         [&] {
             // With the own chair set to 1 the opponent is chair 0, whose user is kOwnId because
             // the seats stay as they were. The chair is set back afterwards so that it stays 0
             // for anything that runs next.
             app.Launch().chairNo = 1;
             link.ReportOpponentTimeout();
             app.Launch().chairNo = 0;
         },
         400015, 0, Head(40, 1).Int(16, kOwnId).Int(20, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this call's request, which is what the count of one relies on.
        link.requests.clear();
        c.call();
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(link.Last().id, c.id);
        EXPECT_EQ(link.Last().wait, c.wait);
        // For a request that does not wait, the value is compared with itself, so only the awaited
        // ones are held to 10000 ms.
        EXPECT_EQ(link.Last().timeoutMs, c.wait ? 10000 : link.Last().timeoutMs);
        EXPECT_EQ(link.Last().body, c.body.Bytes());
    }
}

// The same five replies go through each awaited request, and the results differ in kind. The
// questions hand back the code itself, while a move and the ready reports turn it into 1 for reply
// 10 and 0 for the rest.
TEST_F(Chess, ResultsOfTheAwaitedRequests)
{
    MoveInfo move;
    // Only the time-out raises the link-lost flag. A send that fails gives 0 everywhere and leaves
    // the flag alone.
    const struct {
        const char* name;
        ScriptedReply reply;
        int move;      // SendMove's result
        int lostAfter; // the link-lost flag, which starts at 0
        int ask;       // AskUndo's and AskDraw's result
        int ready;     // ReportReady's and ReportReadySetup's result
    } cases[] = {
        {"reply 10", Answer(10), 1, 0, 10, 1},     {"ask limit", Answer(REPLY_ASK_LIMIT), 0, 0, 11001, 0},
        {"time-out", NoReply(), 0, 1, 1030, 0},    {"server text", Answer(60031, TextBytes("no")), 0, 0, 60031, 0},
        {"send fails", SendFailure(), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lost = 0;
        // One reply is scripted for each request, so it has to be set again before every call.
        link.Script(c.reply);
        EXPECT_EQ(link.SendMove(move, &lost), c.move);
        EXPECT_EQ(lost, c.lostAfter);
        link.Script(c.reply);
        EXPECT_EQ(link.AskUndo(), c.ask);
        link.Script(c.reply);
        EXPECT_EQ(link.AskDraw(), c.ask);
        link.Script(c.reply);
        EXPECT_EQ(link.ReportReady(), c.ready);
        link.Script(c.reply);
        EXPECT_EQ(link.ReportReadySetup(), c.ready);
    }
    link.SetConnected(false);
    int lost = 0;
    EXPECT_EQ(link.SendMove(move, &lost), 0);
    EXPECT_EQ(lost, 0); // a link that is down is no time-out
    // A link that is down gives 1031, which sets it apart from the 1030 of a reply that never
    // came.
    EXPECT_EQ(link.AskUndo(), 1031);
    // An answer waits for nothing, so its result tells only whether it could be sent: 0 now and 1
    // once the link is up again.
    EXPECT_EQ(link.AnswerDraw(1), 0);
    link.SetConnected(true);
    EXPECT_EQ(link.AnswerDraw(1), 1);
}

// An enter reply: the game state, `moves` server moves (as the +548 count claims `claimed`), two rank records.
RecordImage EnterData(int claimed, int moves, std::initializer_list<int> rankUsers, std::size_t cut = 0)
{
    // The size follows the moves really present, not the claimed count: two moves and two ranks
    // give 572 + 136 + 56 = 764 bytes.
    const std::size_t size = 572 + 68 * static_cast<std::size_t>(moves) + 28 * rankUsers.size();
    RecordImage d(size);
    d.Int(124, 4).Int(128, 1).Int(180, 1).Int(548, claimed).Int(556, 300).Int(560, 200);
    // Each move starts at row 9, column 0 and goes one row further than the one before: move 0
    // ends on row 8, move 1 on row 7. Time and number rise with it, so a mix-up of records is
    // visible.
    for (int i = 0; i < moves; ++i) {
        const std::size_t at = 572 + 68 * static_cast<std::size_t>(i);
        d.Int(at + 0, 9)
            .Int(at + 4, 9)
            .Int(at + 8, 0)
            .Int(at + 16, 8 - i)
            .Int(at + 20, 0)
            .Int(at + 28, 100 + i)
            .Int(at + 32, i + 1)
            .Int(at + 36, -1)
            .Int(at + 40, 0)
            .Int(at + 44, -1)
            .Int(at + 48, -1)
            .Int(at + 52, -1)
            .Int(at + 56, -1);
    }
    // Ranks follow the last move directly; with no moves they start at 572.
    std::size_t at = 572 + 68 * static_cast<std::size_t>(moves);
    for (int user : rankUsers) {
        d.Int(at, user).Int(at + 4, 1500 + user);
        at += 28;
    }
    // Drops the last bytes by copying the rest into a smaller image, so a reply can end in the
    // middle of a record.
    if (cut) {
        RecordImage shorter(size - cut);
        for (std::size_t i = 0; i < shorter.Size(); ++i)
            shorter.Fill(i, 1, d.Bytes()[i]);
        return shorter;
    }
    return d;
}

TEST_F(Chess, EnterReplyReachesTheApplication)
{
    app.Room().optionsB = kRoomB_Ranked;
    // The moves read are limited by the claimed count and by the data: a claim of 1000 with two
    // moves present gives 2, and -5 gives 0. A cut of 10 bytes leaves 18 of the last rank's 28, so
    // that rank is dropped. User id 0 stores nothing.
    const struct {
        const char* name;
        RecordImage data;
        std::size_t moves;
        std::vector<int> ranked; // user ids stored
    } cases[] = {
        {"no moves, ranks right after the state", EnterData(0, 0, {kOwnId, kOtherId}), 0, {kOwnId, kOtherId}},
        {"two moves", EnterData(2, 2, {kOwnId, kOtherId}), 2, {kOwnId, kOtherId}},
        {"an empty seat is no rank", EnterData(1, 1, {kOwnId, 0}), 1, {kOwnId}},
        {"count beyond the data", EnterData(1000, 2, {}), 2, {}},
        {"last rank cut short", EnterData(1, 1, {kOwnId, kOtherId}, 10), 1, {kOwnId}},
        {"negative count", EnterData(-5, 0, {kOwnId}), 0, {kOwnId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Old moves and a state full of 0xAB are laid down first, so whatever the reply fails to
        // replace is noticed.
        app.moves.assign(3, MoveRecord{});
        app.ranks.clear();
        app.state.fill(0xAB);
        link.OnTableInfo(c.data.Data(), c.data.Size());
        // The state is copied byte for byte, so the claimed count stays in it even where fewer
        // moves were read.
        EXPECT_EQ(std::vector<unsigned char>(app.state.begin(), app.state.end()),
                  std::vector<unsigned char>(c.data.Bytes().begin(), c.data.Bytes().begin() + 572));
        ASSERT_EQ(app.moves.size(), c.moves);
        std::vector<int> stored;
        for (const auto& [user, rank] : app.ranks)
            stored.push_back(user);
        EXPECT_EQ(stored, c.ranked);
    }
    const RecordImage two = EnterData(2, 2, {kOwnId});
    link.OnTableInfo(two.Data(), two.Size());
    ASSERT_EQ(app.moves.size(), 2u);
    const MoveRecord& second = app.moves[1];
    EXPECT_EQ(second.piece, 9);
    EXPECT_EQ(second.fromRow, 9);
    EXPECT_EQ(second.toRow, 7);
    EXPECT_EQ(second.timeUsed, 101);
    EXPECT_EQ(second.captured, -1);
    // From row 9 to row 9 - 2 = 7 is two steps forward on file nine, which the text has to say.
    EXPECT_EQ(std::string(second.text), Gbk(u8"车九进二"));
    EXPECT_EQ(app.ranks[kOwnId].strength, 1500 + kOwnId);
    // One refresh for each reply so far: the table's cases and the one with two moves.
    EXPECT_EQ(app.refreshes, static_cast<int>(std::size(cases)) + 1);

    // A short reply fills the state's head and zeroes the rest; an empty one changes nothing.
    const unsigned char few[3] = {1, 2, 3};
    app.moves.assign(1, MoveRecord{});
    link.OnTableInfo(few, sizeof few);
    EXPECT_EQ(app.state[2], 3);
    EXPECT_EQ(app.state[3], 0);
    // Three bytes hold no move count, so it reads as zero and the old move is cleared.
    EXPECT_TRUE(app.moves.empty());
    // Laid down again so that the empty reply has something it could wrongly clear.
    app.moves.assign(1, MoveRecord{});
    link.OnTableInfo(few, 0);
    EXPECT_EQ(app.moves.size(), 1u);
    app.Room().optionsB = 0;
    link.OnTableInfo(few, sizeof few);
    // The short reply added one refresh while the room was ranked. The empty reply added none, and
    // neither does this one.
    EXPECT_EQ(app.refreshes, static_cast<int>(std::size(cases)) + 2); // unranked: no refresh
}

} // namespace
