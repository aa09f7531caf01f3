/*
 * Checks how the application applies server bodies to its table, seats and watchers, and what it
 * then asks of the windows. Most tests use a fixture with a fresh application and known user and
 * game ids. A body is built as a byte image with fields at literal offsets, handed to one Apply,
 * Set or Update call, and the outcome is read back through getters or the slot arrays. For
 * refusals, known values are planted first and must survive the call. Small subclasses take the
 * place of the game-state buffer, the portrait lists and the windows, and record what reaches
 * them.
 */
#include "framework/CGameApp.h"

#include "RecordImage.h"
#include "TempFolder.h"
#include "framework/AppUiLink.h"
#include "framework/PortraitLists.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Bodies that list this id speak of the user who runs the application. The other ids in the tests
// must differ from it.
constexpr int kOwnId = 1001;

// googletest builds a new fixture for each test, so seats, room options and launch data set by one
// test do not reach the next.
class App : public ::testing::Test
{
protected:
    App() : app("qnbe", 31310, 6, 1)
    {
        // The launch data must be in place before any body is applied: the user id picks out the
        // own entry in player lists, and a recharge for a game id other than 77 is ignored.
        app.Launch().userId = kOwnId;
        app.Launch().gameId = 77;
    }
    // Fills the id, the chair and the two names; the slot's other fields keep what they held, so a
    // test that loops has to set those again itself. The chair is used as an index without a check
    // here and must be 0 to 7.
    void Seat(int chair, int userId, const std::string& name = "", const std::string& nick = "")
    {
        PlayerSlot& s = app.Seats()[static_cast<std::size_t>(chair)];
        s.userId = userId;
        s.chairNo = chair;
        GbkCopyField(s.userName, sizeof s.userName, name);
        GbkCopyField(s.nickName, sizeof s.nickName, nick);
    }
    CGameApp app;
};

TEST_F(App, ConstructionAndTheGlobalPointer)
{
    EXPECT_EQ(GetGameApp(), &app);
    EXPECT_EQ(app.GetTableNo(), -1);
    EXPECT_EQ(app.GetChairNo(), -1);
    EXPECT_EQ(app.GetRunMode(), kRunOnline);
    EXPECT_EQ(app.GetOwnVersionMajor(), 6);
    EXPECT_EQ(app.GetOwnVersionMinor(), 1);
    EXPECT_EQ(app.GetGameCode(), "qnbe");
    EXPECT_EQ(app.IsSmallScreen(), 0);
    // A user id of 0 marks an empty slot, so a new application has no watchers.
    for (const PlayerSlot& s : app.Watchers())
        EXPECT_EQ(s.userId, 0);
    // The limit belongs to the small side: a height of 600 is small, 601 is not.
    app.AttachDisplay(600, nullptr);
    EXPECT_EQ(app.IsSmallScreen(), 1);
    app.AttachDisplay(601, nullptr);
    EXPECT_EQ(app.IsSmallScreen(), 0);
    app.SetDroppedDuringGame(1000); // a timer id stands for "a game ran": stored as a flag
    EXPECT_EQ(app.GetDroppedDuringGame(), 1);
    app.SetDroppedDuringGame(0);
    EXPECT_EQ(app.GetDroppedDuringGame(), 0);
    {
        // A second application takes over the global pointer, and its end clears the pointer
        // instead of giving it back. GetGameApp() is therefore null after the block although the
        // fixture's application still lives.
        CGameApp other("x", 1, 0, 0);
        EXPECT_EQ(GetGameApp(), &other);
    }
    EXPECT_EQ(GetGameApp(), nullptr);
}

TEST_F(App, OptionBitPredicates)
{
    // The last seven columns are the expected answers, in the same order as the calls below.
    struct Case {
        int a, b, looker;
        int silver, exitForbidden, randomTable, anonymous, leaveGame, tableSwitch, safeBox;
    };
    // The safe box needs three things at once: the silver bit in A, bit 24 in B and a user who is
    // not a watcher. The last row sets every bit except 2 in A and 24 in B, so the other five
    // predicates answer 1 while silver and the safe box stay 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1 << 2, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {1 << 14, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {0, 1 << 1, 0, 0, 0, 1, 0, 0, 0, 0},
        {0, 1 << 3, 0, 0, 0, 0, 1, 0, 0, 0},
        {0, (1 << 6) | (1 << 7), 0, 0, 0, 0, 0, 1, 1, 0},
        {1 << 2, 1 << 24, 0, 1, 0, 0, 0, 0, 0, 1},
        {1 << 2, 1 << 24, 1, 1, 0, 0, 0, 0, 0, 0}, // a watcher has no safe box
        {0, 1 << 24, 0, 0, 0, 0, 0, 0, 0, 0},
        {~(1 << 2), ~(1 << 24), 0, 0, 1, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        app.Room().optionsA = c.a;
        app.Room().optionsB = c.b;
        app.Launch().lookerOn = c.looker;
        // The answers are compared with exactly 0 or 1. A predicate that returned the masked
        // value, such as 1 << 14, would fail. The two arrays are matched by position, so a new
        // predicate must be added to both at the same place.
        const int got[] = {app.IsSilverRoom(),    app.IsExitForbidden(), app.IsRandomTableRoom(),
                           app.IsAnonymousRoom(), app.IsLeaveGameRoom(), app.IsTableSwitchRoom(),
                           app.IsSafeBoxAllowed()};
        const int want[] = {c.silver,    c.exitForbidden, c.randomTable, c.anonymous,
                            c.leaveGame, c.tableSwitch,   c.safeBox};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], want[i]) << "A=" << c.a << " B=" << c.b << " predicate " << i;
    }
}

TEST_F(App, LookUpsSearchSeatsBeforeWatchers)
{
    // User 5 sits on chair 2 and user 6 watches. Each carries different flags, so a look-up that
    // lands on the wrong slot gives a visibly wrong answer.
    Seat(2, 5, "seated", "nick");
    app.Seats()[2].friendFlag = 1;
    // Bit 0 of the status is what IsMember reports.
    app.Seats()[2].status = 1;
    PlayerSlot& w = app.Watchers()[3];
    w.userId = 6;
    w.chairNo = 1;
    w.unwelcomeFlag = 1;
    w.knownFlag = 1;
    GbkCopyField(w.userName, sizeof w.userName, "watcher");
    app.Watchers()[0].userId = 5; // the same id as a watcher too: the seat wins
    app.Watchers()[0].chairNo = 7;

    EXPECT_EQ(app.FindPlayer(5), &app.Seats()[2]);
    // Empty slots hold id 0 as well, so a plain search for 0 would hit the first of them.
    EXPECT_EQ(app.FindPlayer(0), nullptr); // id 0 is an empty slot, never a player
    EXPECT_EQ(app.FindPlayer(9), nullptr);
    EXPECT_EQ(app.IsWatcher(5), 0);
    EXPECT_EQ(app.IsWatcher(6), 1);
    EXPECT_EQ(app.IsWatcher(9), 0);
    EXPECT_EQ(app.GetPlayerChair(5), 2);
    // For a watcher the chair is the one stored in his slot, so a chair of 0 or more does not
    // prove that the user is seated; IsWatcher tells the two apart.
    EXPECT_EQ(app.GetPlayerChair(6), 1);
    EXPECT_EQ(app.GetPlayerChair(9), -1);
    EXPECT_EQ(app.IsFriend(5), 1);
    EXPECT_EQ(app.IsUnwelcome(6), 1);
    EXPECT_EQ(app.IsAcquaintance(6), 1);
    EXPECT_EQ(app.IsMember(5), 1);
    EXPECT_EQ(app.IsMember(6), 0);
    EXPECT_EQ(app.IsFriend(9), 0);
    EXPECT_EQ(app.GetPlayerName(6), "watcher");
    EXPECT_EQ(app.GetPlayerDisplayName(5), "seated[nick]");
    EXPECT_EQ(app.GetPlayerDisplayName(6), "watcher"); // no nickname: no brackets
    EXPECT_EQ(app.GetPlayerDisplayName(9), "");
    EXPECT_EQ(app.GetSeatPlayerName(2), "seated");
    EXPECT_EQ(app.GetSeatDisplayName(2), "seated[nick]");
    // Chairs 8 and -1 lie just outside the seats on either side. Names come back empty and slots
    // as null, so callers of GetSeat and GetWatcher have to check the pointer.
    EXPECT_EQ(app.GetSeatPlayerName(8), "");
    EXPECT_EQ(app.GetSeatPlayerName(-1), "");
    EXPECT_EQ(app.GetSeat(8), nullptr);
    EXPECT_EQ(app.GetWatcher(64), nullptr);
    app.SetTitleText(3, "t3");
    EXPECT_EQ(app.GetTitleText(3), "t3");
    EXPECT_EQ(app.GetTitleText(4), "");
}

TEST_F(App, RandomTable)
{
    // The starting chair differs from the one in the body, so chair 1 below can come from the body
    // alone.
    app.Launch().chairNo = 5;
    // Chair 6 is not named in the body. Its player must still go, because the list replaces the
    // whole table and is not merged into it.
    Seat(6, 99, "stale");
    // +4 table, +8 count, +12 one user id per chair, +64 the players.
    const RecordImage body =
        PlayerBody(64, {{4, 12}, {8, 2}, {12, 7}, {16, kOwnId}}, {WirePlayer(7, 0, "a"), WirePlayer(kOwnId, 1, "me")});
    app.ApplyRandomTable(body.Data(), body.Size());
    EXPECT_EQ(app.GetChairNo(), 1);
    EXPECT_EQ(app.GetTableNo(), 12);
    EXPECT_EQ(app.Table().tableNo, 12);
    EXPECT_EQ(app.Table().playerCount, 2);
    EXPECT_EQ(app.GetSeatPlayerName(0), "a");
    EXPECT_EQ(app.GetSeatPlayerName(1), "me");
    EXPECT_EQ(app.Seats()[6].userId, 0); // every seat was cleared

    // The own id missing from the list keeps the own chair, but table and seats are replaced.
    const RecordImage other = PlayerBody(64, {{4, 13}, {8, 1}, {12, 8}}, {WirePlayer(8, 0, "b")});
    app.ApplyRandomTable(other.Data(), other.Size());
    // The own chair stays 1 although seat 1 is now empty. Code that looks up the own seat by chair
    // must be ready for a slot with id 0.
    EXPECT_EQ(app.GetChairNo(), 1);
    EXPECT_EQ(app.GetTableNo(), 13);
    EXPECT_EQ(app.GetSeatPlayerName(0), "b");
    EXPECT_EQ(app.Seats()[1].userId, 0);
}

TEST_F(App, ShortAndOversizedBodiesOfTheSeatLists)
{
    struct Case {
        const char* what;
        std::size_t head;
        std::size_t countAt;
        int count;
        std::size_t entries;
        std::size_t cut; // bytes taken off the end
        bool applied;
        int players; // the table's player count afterwards
    };
    // The length is checked against the count as sent, before it is limited to the eight chairs.
    // Nine random-table entries need 64 + 9 * 136 = 1288 bytes, so a body with eight of them, 1152
    // bytes, is refused instead of being read as a full table. A count of INT_MAX asks for a size
    // far beyond the range of an int, and the check has to hold there too.
    const Case cases[] = {
        {"random: complete", 64, 8, 2, 2, 0, true, 2},
        {"random: one byte short", 64, 8, 2, 2, 1, false, -1},
        {"random: head only", 64, 8, 0, 0, 0, true, 0},
        {"random: head short", 64, 8, 0, 0, 1, false, -1},
        {"random: count 9 with 9 entries", 64, 8, 9, 9, 0, true, 8},
        {"random: count 9 with 8 entries", 64, 8, 9, 8, 0, false, -1},
        {"random: negative count", 64, 8, -1, 0, 0, false, -1},
        {"random: huge count", 64, 8, INT_MAX, 1, 0, false, -1},
        {"change: complete", 68, 16, 2, 2, 0, true, 2},
        {"change: one byte short", 68, 16, 2, 2, 1, false, -1},
        {"change: count 9 with 9 entries", 68, 16, 9, 9, 0, true, 8},
        {"change: negative count", 68, 16, -5, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        // Both marks are planted anew for each case, since an accepted body overwrites them. The
        // listed players get ids from 1 upwards, so 4242 on chair 3 can only be the old one.
        app.Table().playerCount = -1;
        Seat(3, 4242, "kept");
        std::vector<RecordImage> entries;
        for (std::size_t i = 0; i < c.entries; ++i)
            entries.push_back(WirePlayer(static_cast<int>(i) + 1, static_cast<int>(i), "e"));
        const RecordImage body = PlayerBody(c.head, {{c.countAt, c.count}}, entries);
        // The image itself stays whole and just the length passed is reduced, so the reader has
        // nothing but the length to tell it where the body ends.
        const std::size_t length = body.Size() - c.cut;
        // The head size also selects the call: 64 stands for a random table, 68 for a table
        // change.
        const bool taken =
            c.head == 64 ? app.ApplyRandomTable(body.Data(), length) : app.ApplyTableChange(body.Data(), length);
        EXPECT_EQ(taken, c.applied) << c.what;
        EXPECT_EQ(app.Table().playerCount, c.players) << c.what;
        // One comparison covers both directions: a refused body leaves the old player in place,
        // and an accepted one must remove him, even when it lists nobody.
        EXPECT_EQ(app.Seats()[3].userId == 4242, !c.applied) << c.what;
    }
    EXPECT_FALSE(app.ApplyRandomTable(nullptr, 1000));
    EXPECT_FALSE(app.ApplyTableChange(nullptr, 1000));
    EXPECT_EQ(app.Table().playerCount, -1);
}

TEST_F(App, TableChangePutsEachPlayerOnItsOwnChair)
{
    // +8 table, +12 own chair, +16 count, +68 the players; a chair outside 0-7 is skipped.
    const RecordImage body =
        PlayerBody(68, {{8, 20}, {12, 3}, {16, 3}},
                   {WirePlayer(7, 5, "five"), WirePlayer(kOwnId, 3, "me"), WirePlayer(9, 8, "bad")});
    // The entries come in the order 5, 3, 8, so seating them by their position in the list would
    // put them on the wrong chairs.
    app.ApplyTableChange(body.Data(), body.Size());
    EXPECT_EQ(app.GetChairNo(), 3);
    EXPECT_EQ(app.GetTableNo(), 20);
    // The count is stored as sent, with the skipped player included. It is therefore not the
    // number of occupied seats, which is two here.
    EXPECT_EQ(app.Table().playerCount, 3);
    EXPECT_EQ(app.GetSeatPlayerName(5), "five");
    EXPECT_EQ(app.GetSeatPlayerName(3), "me");
    EXPECT_EQ(app.FindPlayer(9), nullptr);
}

// A game whose game-state buffer can be inspected.
class StateApp : public CGameApp
{
public:
    // The 0xEE filling marks the bytes that no call has written.
    StateApp() : CGameApp("qnbe", 31310, 6, 1) { state.fill(0xEE); }
    // The span points into the object, and its eight bytes are the most that may be copied. It
    // stays valid as long as the StateApp lives.
    std::span<unsigned char> GetGameStartInfo() override { return state; }
    std::array<unsigned char, 8> state{};
};

TEST(AppTableStatus, SeatsAndGameState)
{
    struct Case {
        const char* what;
        int count;
        std::size_t entries;
        std::size_t extra;
        int looker;
        int resuming;       // afterwards (starts at 7)
        std::size_t copied; // bytes of game state
        bool seated;        // the other player was taken
    };
    // Without bytes behind the players the resuming flag keeps its 7. With them it becomes 1 for a
    // seated user and 0 for a watcher, and the state is copied in both cases, up to the size of
    // the buffer: of 20 bytes, 8 arrive. A refused body changes neither the flag nor the seats.
    const Case cases[] = {
        {"exactly the players: no state", 2, 2, 0, 0, 7, 0, true},
        {"state for a seated user", 2, 2, 3, 0, 1, 3, true},
        {"state for a watcher", 2, 2, 3, 1, 0, 3, true},
        {"more state than the buffer", 2, 2, 20, 0, 1, 8, true},
        {"short: the players do not fit", 2, 2, 0, 0, 7, 0, false},
        {"negative count", -1, 0, 10, 0, 7, 0, false},
    };
    for (const Case& c : cases) {
        // A new application for each case, because the flag, the seats and the buffer would
        // otherwise carry over.
        StateApp app;
        app.Launch().userId = kOwnId;
        app.Launch().lookerOn = c.looker;
        app.SetResumingGame(7);
        // The body lists the own user on this same chair under another name. The name must
        // survive, which shows that the own entry is passed over and not written again.
        PlayerSlot& own = app.Seats()[1];
        own.userId = kOwnId;
        GbkCopyField(own.userName, sizeof own.userName, "own slot");
        std::vector<RecordImage> entries;
        if (c.entries)
            entries = {WirePlayer(7, 0, "other"), WirePlayer(kOwnId, 1, "me from the server")};
        RecordImage body = PlayerBody(60, {{8, c.count}}, entries, c.extra);
        // The state bytes count up from 1, so a copied byte i must read i + 1. That also catches a
        // copy that starts at the wrong offset.
        for (std::size_t i = 0; i < c.extra; ++i)
            body.Fill(body.Size() - c.extra + i, 1, static_cast<unsigned char>(i + 1));
        // The start of the case's name decides whether a byte is cut off, so renaming that row
        // changes what it tests. With the cut, 331 bytes remain of the 60 + 2 * 136 = 332 that two
        // players need.
        const bool cut = std::string(c.what).rfind("short", 0) == 0;
        const std::size_t length = body.Size() - (cut ? 1 : 0);
        EXPECT_EQ(app.ApplyTableStatus(body.Data(), length), c.count >= 0 && !cut) << c.what;
        EXPECT_EQ(app.IsResumingGame(), c.resuming) << c.what;
        EXPECT_EQ(app.GetSeatPlayerName(0) == "other", c.seated) << c.what;
        EXPECT_EQ(app.GetSeatPlayerName(1), "own slot") << c.what; // the own seat is never touched
        for (std::size_t i = 0; i < app.state.size(); ++i)
            EXPECT_EQ(app.state[i], i < c.copied ? i + 1 : 0xEE) << c.what << " byte " << i;
    }
    CGameApp plain("qnbe", 31310, 6, 1); // no game-state buffer: the state is dropped safely
    const RecordImage body = PlayerBody(60, {{8, 0}}, {}, 50);
    plain.ApplyTableStatus(body.Data(), body.Size());
    // The flag is set although there was nowhere to put the state: it tells that the server sent
    // one, not that it was stored.
    EXPECT_EQ(plain.IsResumingGame(), 1);
}

TEST_F(App, SeatNames)
{
    // A name is taken over only when the entry's user id equals the id already on that chair.
    // Chair 0 matches; chair 1 holds 8 while the body says 9.
    Seat(0, 7, "old");
    Seat(1, 8, "keep");
    RecordImage body(416);
    body.Int(0, 7).Fill(4, 48, 'N');   // 48 bytes without a NUL: cut to the 31 the slot holds
    body.Int(52, 9).Text(56, "other"); // another user on chair 1: unchanged
    EXPECT_TRUE(app.UpdateSeatNames(body.Data(), body.Size()));
    EXPECT_EQ(app.GetSeatPlayerName(0), std::string(31, 'N'));
    EXPECT_EQ(app.GetSeatPlayerName(1), "keep");
    // The old name is put back first. The id still matches the body, so the missing byte is the
    // one thing that can stop the update.
    Seat(0, 7, "old");
    EXPECT_FALSE(app.UpdateSeatNames(body.Data(), 415)); // short: nothing
    EXPECT_EQ(app.GetSeatPlayerName(0), "old");
}

TEST_F(App, RechargeAndBalance)
{
    struct Case {
        const char* what;
        bool balance; // chair at +152 instead of +112
        int userId, kind, currency, gameId, chair;
        std::size_t cut;
        int silver, score;
    };
    // The amount counts when the kind is 2, the game is the launched one and the user really sits
    // on the given chair. Currency 0 goes to the silver and 1 to the score. It is a new total and
    // not an addition: 100 becomes 500, not 600. The rows after the first two break one condition
    // at a time.
    const Case cases[] = {
        {"silver", false, 7, 2, 0, 77, 2, 0, 500, 10},
        {"score", false, 7, 2, 1, 77, 2, 0, 100, 500},
        {"currency 2", false, 7, 2, 2, 77, 2, 0, 100, 10},
        {"kind 1", false, 7, 1, 0, 77, 2, 0, 100, 10},
        {"other game", false, 7, 2, 0, 78, 2, 0, 100, 10},
        {"other user on the chair", false, 8, 2, 0, 77, 2, 0, 100, 10},
        {"chair 8", false, 7, 2, 0, 77, 8, 0, 100, 10},
        {"short", false, 7, 2, 0, 77, 2, 1, 100, 10},
        {"balance silver", true, 7, 2, 0, 77, 2, 0, 500, 10},
        {"balance short", true, 7, 2, 0, 77, 2, 1, 100, 10},
    };
    for (const Case& c : cases) {
        // Seat leaves silver and score alone, so both are set back by hand for each case.
        Seat(2, 7);
        app.Seats()[2].silver = 100;
        app.Seats()[2].score = 10;
        const std::size_t chairAt = c.balance ? 152 : 112;
        RecordImage body(chairAt + 4);
        body.Int(0, c.userId).Int(4, c.kind).Int(8, c.currency).Int(12, c.gameId).Int(24, 500).Int(chairAt, c.chair);
        const PlayerChange change = c.balance ? app.ApplyBalanceUpdate(body.Data(), body.Size() - c.cut)
                                              : app.ApplyRecharge(body.Data(), body.Size() - c.cut);
        EXPECT_EQ(app.Seats()[2].silver, c.silver) << c.what;
        EXPECT_EQ(app.Seats()[2].score, c.score) << c.what;
        // Whether a change is expected follows from the two result columns, so a new row needs no
        // extra flag. An amount equal to the starting 100 or 10 would be taken for no change.
        const bool changed = c.silver != 100 || c.score != 10;
        EXPECT_EQ(change.Changed(), changed) << c.what;
        EXPECT_EQ(change.chair, changed ? 2 : -1) << c.what;
    }
}

TEST_F(App, ScoreClothesAndMember)
{
    Seat(2, 7);
    // The result is a difference that is added to the score: INT_MAX - 1 plus 5 does not fit into
    // an int and has to stop at the maximum, as signed overflow is undefined behaviour.
    app.Seats()[2].score = INT_MAX - 1;
    RecordImage score(16);
    score.Int(0, 7).Int(8, 2).Int(12, 5);
    const PlayerChange scored = app.ApplyScoreResult(score.Data(), score.Size());
    EXPECT_EQ(app.Seats()[2].score, INT_MAX); // saturated instead of overflowing
    EXPECT_EQ(scored.userId, 7);
    EXPECT_EQ(scored.chair, 2);
    EXPECT_FALSE(app.ApplyScoreResult(score.Data(), 15).Changed());
    EXPECT_EQ(app.Seats()[2].score, INT_MAX);

    struct Case {
        int userId, chair, value;
        std::size_t length;
        int clothes, member;
    };
    // The rows depend on their order, as the seat keeps its values from one to the next. Row one
    // sets clothes 4 and the member flag, so row two finds nothing to change. The 0 in row six
    // clears both, which is why the -1 after it can turn the member flag on again.
    const Case cases[] = {
        {7, 2, 4, 12, 1, 1},  // changed
        {7, 2, 4, 12, 0, 0},  // the same again: no change
        {7, 3, 5, 12, 0, 0},  // wrong chair
        {8, 2, 5, 12, 0, 0},  // no such player
        {7, 2, 5, 11, 0, 0},  // short
        {7, 2, 0, 12, 1, 1},  // clothes 0 / member cleared
        {7, 2, -1, 12, 0, 1}, // negative clothes refused; a non-zero flag makes a member again
    };
    for (const Case& c : cases) {
        RecordImage body(12);
        body.Int(0, c.userId).Int(4, c.chair).Int(8, c.value);
        // The same body goes to both calls. They share the layout and differ in how they take the
        // value: the clothes need a number of 0 or more, the member flag only asks whether it is
        // zero.
        const PlayerChange clothes = app.SetPlayerClothes(body.Data(), c.length);
        const PlayerChange member = app.SetPlayerMember(body.Data(), c.length);
        EXPECT_EQ(clothes.Changed(), c.clothes == 1) << c.userId << "/" << c.value;
        EXPECT_EQ(member.Changed(), c.member == 1) << c.userId << "/" << c.value;
        EXPECT_EQ(clothes.chair, c.clothes ? 2 : -1) << c.userId << "/" << c.value;
        EXPECT_EQ(member.chair, c.member ? 2 : -1) << c.userId << "/" << c.value;
    }
    // The clothes are still the 0 of row six, as -1 was refused, while bit 0 of the status comes
    // from the last row.
    EXPECT_EQ(app.Seats()[2].clothesId, 0);
    EXPECT_EQ(app.Seats()[2].status & 1, 1);

    // A watcher's change names him, on no chair.
    PlayerSlot& watcher = app.Watchers()[3];
    // The watcher's chair equals the one in the body, and user 7 sits there. Reporting chair 2
    // would point at the wrong person, so the change carries -1.
    watcher.userId = 9;
    watcher.chairNo = 2;
    RecordImage body(12);
    body.Int(0, 9).Int(4, 2).Int(8, 6);
    const PlayerChange change = app.SetPlayerClothes(body.Data(), body.Size());
    EXPECT_EQ(change.userId, 9);
    EXPECT_EQ(change.chair, -1);
    EXPECT_EQ(watcher.clothesId, 6);
}

// Counts the portraits added, failing on a chosen path.
class FakePortraits : public PortraitLists
{
public:
    // The index is the position in the list: the first picture gets 0, the next 1. The path is
    // only written down, so no image file has to exist.
    int Add(const std::string& path) override
    {
        paths.push_back(path);
        return static_cast<int>(paths.size()) - 1;
    }
    int Count() const override { return static_cast<int>(paths.size()); }
    std::vector<std::string> paths;
};

TEST_F(App, PortraitsLoadOncePerId)
{
    TempFolder system;
    SetSystemDirOverride(system.Path());
    // The last part of this path is replaced: /opt/platform/lobby leads to
    // /opt/platform/Share/Image/portrait. The entry has to be written before the first portrait is
    // loaded.
    WritePrivateProfileString("SYSTEM", "ExePath", "/opt/platform/lobby", system / "wmrh.ini");
    auto lists = std::make_unique<FakePortraits>();
    // The lists move into the application below, so this plain pointer is the way to look at them
    // afterwards. It must not be used after the application has let go of them.
    FakePortraits* fake = lists.get();
    EXPECT_EQ(app.GetPortraitIndex(5), -1);
    // The attempt without a display must not mark id 5 as loaded, or the later reload would leave
    // it out.
    app.LoadPortrait(5); // no display yet: nothing
    EXPECT_EQ(app.GetPortraitIndex(5), -1);
    app.AttachDisplay(1080, std::move(lists));
    Seat(0, 7);
    app.Seats()[0].portraitId = 5;
    Seat(3, 8);
    app.Seats()[3].portraitId = 9;
    Seat(4, 0);
    app.Seats()[4].portraitId = 11; // an empty seat's portrait is not loaded
    app.ReloadSeatPortraits();
    // Id 5 was already loaded for seat 0. A second Add would show up as a third path in the list.
    app.LoadPortrait(5);
    SetSystemDirOverride("");
    EXPECT_EQ(fake->paths, (std::vector<std::string>{"/opt/platform/Share/Image/portrait/5_0.bmp",
                                                     "/opt/platform/Share/Image/portrait/9_0.bmp"}));
    EXPECT_EQ(app.GetPortraitIndex(5), 0);
    EXPECT_EQ(app.GetPortraitIndex(9), 1);
    EXPECT_EQ(app.GetPortraitIndex(11), -1);
}

TEST_F(App, SoundFolders)
{
    TempFolder exe;
    SetExecutableDirOverride(exe.Path());
    // The first character of the folder name decides: 0 and 1 each have a list, and 2 goes into
    // neither. The name 01both starts with 0 and so appears among the zeros alone.
    for (const char* d : {"Sound/0classic", "Sound/1voice", "Sound/2other", "Sound/01both"})
        CreateFolder(exe / d);
    // A plain file with a fitting name must be left out, as only folders are listed.
    exe.Write("Sound/0file.wav", "x");
    std::vector<std::string> zeros, ones;
    app.ListSoundFolders(zeros, ones);
    SetExecutableDirOverride("");
    // The names come sorted and not in the order of creation: 01both precedes 0classic because '1'
    // sorts before 'c'.
    EXPECT_EQ(zeros, (std::vector<std::string>{"01both", "0classic"}));
    EXPECT_EQ(ones, (std::vector<std::string>{"1voice"}));
}

// Records what the application asks of the windows.
class FakeUi : public AppUiLink
{
public:
    int GetGameClockTimerId() override { return timerId; }
    int AppendChatText(const std::string& text) override
    {
        chat.push_back(text);
        return 1;
    }
    // Stores a copy, so the box can be checked as it was at the time of the call, and returns the
    // prepared answer at once. That answer decides which way the application goes on.
    int ShowTimedMsgBox(TimedBox& box) override
    {
        boxes.push_back(box);
        return answer;
    }
    void ShowTimedNotice(const TimedBox& box) override { notices.push_back(box); }
    bool TransferFromSafeBox(int amount) override
    {
        transfers.push_back(amount);
        return true;
    }
    int timerId = 0;
    int answer = IDOK;
    std::vector<std::string> chat;
    std::vector<TimedBox> boxes, notices;
    std::vector<int> transfers;
};

TEST_F(App, WindowsThroughTheUiLink)
{
    // Without a link the calls must do nothing and report 0. The same limits are sent again below
    // once the link is set, which shows that the body itself was good.
    EXPECT_EQ(app.IsGameInProgress(), 0);
    EXPECT_EQ(app.AppendChatText("x"), 0); // no frame: nothing to hand it to
    RecordImage limits(16);
    limits.Int(8, 300).Int(12, 1000);
    app.PromptSilverTooLow(limits.Data(), limits.Size()); // no frame: no box

    FakeUi ui;
    app.SetUiLink(&ui);
    ui.timerId = 1000;
    // The timer id is passed through as it is, so callers may test for non-zero but not compare
    // with 1.
    EXPECT_EQ(app.IsGameInProgress(), 1000);

    app.PromptSilverTooLow(limits.Data(), limits.Size()); // no safe box: the closing notice
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0].text, Gbk(u8"客官您的银子不够啦，取点银子再来吧！"));
    EXPECT_EQ(ui.notices[0].style, 0x41u);
    EXPECT_EQ(ui.notices[0].seconds, 10);

    // Both bits are needed for the question about the safe box. With the options still at 0, the
    // call above gave the notice instead.
    app.Room().optionsA = kRoomA_Silver;
    app.Room().optionsB = kRoomB_SafeBox;
    // The missing sum in the text is worked out from the body: 1000 - 300 = 700. The prepared
    // answer is OK, so one transfer is requested.
    app.PromptSilverTooLow(limits.Data(), limits.Size());
    // An ASSERT and not an EXPECT, because the next lines index the list and must not run when it
    // is shorter.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              Gbk(u8"本房间最少需携带银子1000两\r\n您只携带了300两\r\n仍少了700两,是否从保险箱划银？"));
    EXPECT_EQ(ui.boxes[0].style, 0x21u);
    EXPECT_EQ(ui.boxes[0].okCaption, Gbk(u8"确定"));
    EXPECT_EQ(ui.transfers, std::vector<int>{1000});
    ui.answer = IDCANCEL;
    app.PromptSilverTooHigh(limits.Data(), limits.Size());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              Gbk(u8"本房间最多可携带银子1000两\r\n您携带了300两\r\n仍超了-700两,是否将银子存入保险箱？"));
    EXPECT_EQ(ui.transfers.size(), 1u);         // Cancel moves nothing
    app.PromptSilverTooHigh(limits.Data(), 15); // short reply data: no box
    EXPECT_EQ(ui.boxes.size(), 2u);

    // Status 1 puts nothing in the chat, not even the text that came with it. Status 0 reports a
    // failure, with a built-in line when the text is empty, so three calls give two lines.
    app.OnReliefConfig(1, "ignored");
    app.OnReliefConfig(0, "");
    app.OnReliefConfig(0, std::string(300, 'e'));
    ASSERT_EQ(ui.chat.size(), 2u);
    EXPECT_EQ(ui.chat[0], Gbk(u8" <z=lk系统通知> <c=255>获取低保活动配置失败!\r\n"));
    EXPECT_EQ(ui.chat[1].size(), 255u); // a long line is cut
    // A successful claim is told in a box with a single button, where there is nothing to decide.
    // A failed one goes to the chat instead.
    app.OnReliefClaimed(1, "", 5000);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[2].text, Gbk(u8"已赠送银子5000两到游戏中!"));
    EXPECT_TRUE(ui.boxes[2].singleButton);
    app.OnReliefClaimed(0, "", 0);
    EXPECT_EQ(ui.chat.back(), Gbk(u8" <z=lk系统通知> <c=255>领取银子失败!\r\n"));
    // The FakeUi is local to the test and ends before the fixture's application does, so the link
    // is taken away while both still exist.
    app.SetUiLink(nullptr);
}

} // namespace
