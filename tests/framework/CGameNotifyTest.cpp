// The notification router over every notification id: realistic bodies built from the documented offsets reach
// the application's records and the right hooks in the right order; a body cut before its last fixed field, a
// chair outside 0-7 and a count beyond the body do nothing or are cut to what the body holds. Bodies live in
// buffers of exactly their size, so the sanitizer build sees any read past one.
#include "framework/CGameNotify.h"

#include "NotifyFakes.h"
#include "RecordImage.h"
#include "framework/NotifyIds.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A router whose game part (the bytes after a random-table list) goes to the log.
class TestNotify : public CGameNotify
{
public:
    TestNotify(CGameApp& app, CallLog& calls) : CGameNotify(app), log(calls) {}
    void OnRandomTableStart(const void* data, std::size_t length) override
    {
        // The log entry gains " null" when bytes are announced without a pointer, so an expected
        // entry such as "notify.OnRandomTableStart 5" also proves that the pointer was not null. A
        // null pointer with length 0 is accepted.
        log.push_back("notify.OnRandomTableStart " + std::to_string(length) + (data || length == 0 ? "" : " null"));
    }
    // The same list that the fakes of the fixture write to, so the order of calls across router,
    // panes and frame can be compared as one sequence.
    CallLog& log;
};

// Fills a slot from scratch, so nothing an earlier case left in it survives. The name is turned
// into GBK, the encoding the expected notice texts are built in.
void SetSlot(PlayerSlot& slot, int userId, int table, int chair, const char8_t* name)
{
    slot = PlayerSlot{};
    slot.userId = userId;
    slot.tableNo = table;
    slot.chairNo = chair;
    GbkCopyField(slot.userName, sizeof slot.userName, Gbk(name));
}

// A wire player record at `at` of `image`.
void PutPlayer(RecordImage& image, std::size_t at, int userId, int table, int chair, const std::string& name)
{
    // Offsets within one player record: user id at 0, table at 12, chair at 16, portrait at 24,
    // name at 36. Records in a list follow each other every 136 bytes. The name is written as
    // given, so a caller with Chinese text must pass GBK.
    image.Int(at, userId).Int(at + 12, table).Int(at + 16, chair).Int(at + 24, 7).Text(at + 36, name);
}

// The table that the bodies below are written against: the own user 1001 sits in chair 0 of table
// 3 in game 77, 1002 sits in chair 1, and 1003 watches from chair 1. Changing a number here
// changes which bodies count as matching, so the cases have to change with it.
class Router : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything is reset by hand because the table-driven tests call SetUp again for each
        // case, while the fixture's members are built just once per test.
        app.Seats().fill(PlayerSlot{});
        app.Watchers().fill(PlayerSlot{});
        app.Table() = TableInfo{};
        app.Launch() = LaunchInfo{};
        app.Launch().userId = 1001;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 0;
        // Recharge and balance bodies carry a game id at offset 12, and the seat changes in the
        // cases where it equals this one.
        app.Launch().gameId = 77;
        SetSlot(app.Seats()[0], 1001, 3, 0, u8"我");
        SetSlot(app.Seats()[1], 1002, 3, 1, u8"老王");
        // A value other than 0 lets the clothes cases tell a real change (6) from a repeat (5),
        // which must stay silent.
        app.Seats()[1].clothesId = 5;
        SetSlot(app.Watchers()[0], 1003, 3, 1, u8"看客");
        app.SetUiLink(&frame);
    }
    // The frame is declared after the application and so is destroyed before it; unlinking here
    // keeps the application from holding a pointer to a dead frame.
    void TearDown() override { app.SetUiLink(nullptr); }

    // Routes a copy of the body in a buffer of exactly its length.
    void Route(int id, const std::vector<unsigned char>& body, std::size_t length)
    {
        // An empty body becomes a null pointer, so the router is also tried with null and length
        // 0. The memcpy is skipped then, since it must not be given a null pointer even for zero
        // bytes.
        std::unique_ptr<unsigned char[]> copy(length ? new unsigned char[length] : nullptr);
        if (length)
            std::memcpy(copy.get(), body.data(), length);
        // The copy is freed when this method returns, so whatever the router wants to keep from a
        // body has to be copied during the call.
        notify.OnGameNotify(id, copy.get(), length);
    }

    // The bytes of everything the router may change.
    std::string Records()
    {
        // Takes raw memory rather than chosen fields, so a stray write to a field no test names
        // still shows up when two snapshots are compared. Each append gives its length, so zero
        // bytes are kept.
        std::string out(reinterpret_cast<const char*>(&app.Launch()), sizeof(LaunchInfo));
        out.append(reinterpret_cast<const char*>(&app.Table()), sizeof(TableInfo));
        out.append(reinterpret_cast<const char*>(app.Seats().data()), sizeof(PlayerSlot) * CGameApp::kSeats);
        out.append(reinterpret_cast<const char*>(app.Watchers().data()), sizeof(PlayerSlot) * CGameApp::kWatchers);
        return out;
    }

    // Declared first because the members below are built with a reference to it, and members are
    // constructed in the order of declaration.
    CallLog log;
    NotifyTestApp app{log};
    FakeFrame frame{log};
    FakeWaitText wait{log};
    TestNotify notify{app, log};
};

// One notification with its expected effect. The same rows serve two tests: one routes the whole
// body and compares calls and check, the other cuts the body around minimum.
struct Case {
    const char* name;
    int id;
    RecordImage body;
    // The smallest body the router acts on (0: it acts on any body).
    std::size_t minimum;
    // The complete log in order, not a selection. For hooks given the body, the entry shows its
    // length and the integer at offset 0 as uid; "0 uid=-1" stands where nothing was handed over.
    CallLog calls;
    // Looks at the records or the notice after the whole body was routed; nullptr when the log
    // alone says enough.
    std::function<void(CGameApp&, const FakeFrame&)> check;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    {
        // A count at 0, then entries of 52 bytes from offset 4: user id at +16, score at +24,
        // silver at +28, level at +32, title at +36. The second entry starts at 4 + 52 = 56 and
        // names the unknown player 9999, which must not disturb the first. Just the count is
        // required, so the minimum is 4: with no whole entry behind it the list hook still runs.
        RecordImage b(4 + 2 * 52);
        b.Int(0, 2).Int(4 + 16, 1002).Int(4 + 24, 50).Int(4 + 28, 900).Int(4 + 32, 3).Text(4 + 36, Gbk(u8"大师"));
        b.Int(56 + 16, 9999).Int(56 + 24, 1);
        cases.push_back(
            {"stats", NTF_PLAYER_STATS, b, 4, {"list.OnPlayerStats 108 uid=2"}, [](CGameApp& a, const FakeFrame&) {
                 const PlayerSlot& s = a.Seats()[1];
                 EXPECT_EQ(s.score, 50);
                 EXPECT_EQ(s.silver, 900);
                 EXPECT_EQ(s.levelValue, 3);
                 EXPECT_EQ(FieldText(s.levelTitle, sizeof s.levelTitle), Gbk(u8"大师"));
             }});
    }
    // The body is not needed, so any length will do. The order is part of the expectation: quit
    // handling is switched off before the table is reset, and the wait text goes last.
    cases.push_back({"player left",
                     NTF_PLAYER_LEFT,
                     RecordImage(28),
                     0,
                     {"frame.SetQuitHandling 0", "table.ResetGame", "wait.hide"},
                     nullptr});
    cases.push_back({"chat", NTF_CHAT, RecordImage(128).Int(0, 1002), 0, {"chat.OnUserChat 128 uid=1002"}, nullptr});
    cases.push_back(
        {"chat record", NTF_CHAT_RECORD, RecordImage(40).Int(0, 1002), 0, {"chat.OnChatRecord 40 uid=1002"}, nullptr});
    // Offset 0 holds the caller and offset 16 the player called, hence the minimum of 16 + 4 = 20.
    // The sound is played here because 1001, the own user, is the one called; in the next case he
    // is the caller and it stays silent.
    cases.push_back({"called",
                     NTF_CALL_PLAYER,
                     RecordImage(40).Int(0, 1002).Int(16, 1001),
                     20,
                     {"chat.OnPlayerCalled 40 uid=1002", "app.PlayGameSound 29012 1"},
                     nullptr});
    cases.push_back({"another called",
                     NTF_CALL_PLAYER,
                     RecordImage(40).Int(0, 1001).Int(16, 1002),
                     20,
                     {"chat.OnPlayerCalled 40 uid=1001"},
                     nullptr});
    // Even a complete body reaches no hook here, so the log stays empty at every length.
    cases.push_back({"watcher enters", NTF_WATCHER_ENTER, RecordImage(56).Int(0, 1004), 4, {}, nullptr});
    // The body has 4 bytes, yet the hook is expected to report 320 and user 1003: the chat pane
    // gets a larger record than the body. The slot is empty once routing is done.
    cases.push_back({"watcher leaves",
                     NTF_WATCHER_LEAVE,
                     RecordImage(4).Int(0, 1003),
                     4,
                     {"chat.OnWatcherLeave 320 uid=1003", "list.RemovePlayer 1003"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Watchers()[0].userId, 0); }});
    // Builds a check for a plain notice. The inner lambda captures by value because it runs long
    // after this call has returned; the text pointer stays valid since string literals live as
    // long as the program.
    const auto notice = [](const char8_t* text, int seconds, int extraHeight = 0) {
        return [text, seconds, extraHeight](CGameApp&, const FakeFrame& f) {
            // A failed ASSERT leaves just this lambda, which is enough to keep the next line from
            // indexing an empty list.
            ASSERT_EQ(f.notices.size(), 1u);
            const TimedBox& box = f.notices[0];
            EXPECT_EQ(box.text, Gbk(text));
            EXPECT_EQ(box.okCaption, Gbk(u8"确定"));
            EXPECT_EQ(box.cancelCaption, Gbk(u8"取消"));
            EXPECT_EQ(box.seconds, seconds);
            EXPECT_EQ(box.style, 0x41u);
            EXPECT_EQ(box.extraHeight, extraHeight);
            EXPECT_EQ(box.extraWidth, 0);
            EXPECT_FALSE(box.singleButton);
            EXPECT_TRUE(box.link.empty());
        };
    };
    // The body carries only a user id; the name in the text has to come from the seat, where 1002
    // is 老王.
    cases.push_back({"no silver",
                     NTF_END_NO_SILVER,
                     RecordImage(4).Int(0, 1002),
                     4,
                     {"frame.ShowTimedNotice"},
                     notice(u8"老王的银子不够了，这一桌游戏结束。", 30)});
    cases.push_back({"no score",
                     NTF_END_NO_SCORE,
                     RecordImage(4).Int(0, 1002),
                     4,
                     {"frame.ShowTimedNotice"},
                     notice(u8"老王的积分不够了，这一桌游戏结束。", 30)});
    cases.push_back({"score limit",
                     NTF_END_SCORE_LIMIT,
                     RecordImage(4).Int(0, 1002),
                     4,
                     {"frame.ShowTimedNotice"},
                     notice(u8"老王的积分超出限制，这一桌游戏结束。", 30)});
    // The limit shown in the text is the integer at 12, so 12 + 4 = 16 bytes are required. The
    // table-wide variant below has its limit at 8 and needs 12.
    cases.push_back({"player games",
                     NTF_END_PLAYER_GAMES,
                     RecordImage(16).Int(0, 1002).Int(12, 50),
                     16,
                     {"frame.ShowTimedNotice"},
                     notice(u8"老王的总局数超出限制(50局)，这一桌游戏结束。", 30)});
    cases.push_back({"table games",
                     NTF_END_TABLE_GAMES,
                     RecordImage(12).Int(8, 20),
                     12,
                     {"frame.ShowTimedNotice"},
                     notice(u8"这一桌的局数超出限制(20局)，游戏结束。", 30)});
    // The count is at 8, the start times begin at 28 and the end times at 60, four bytes each, so
    // eight of both fill the body: 60 + 8 * 4 = 92. Times are hours * 100 + minutes: 1330 reads
    // 13点30分. Two periods ask for 48 units of extra height. Only the count is required, hence the
    // minimum of 12.
    cases.push_back({"closed hours",
                     NTF_END_CLOSED_HOURS,
                     RecordImage(92).Int(8, 2).Int(28, 800).Int(32, 1330).Int(60, 1200).Int(64, 2330),
                     12,
                     {"frame.ShowTimedNotice"},
                     notice(u8"已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n"
                            u8"8点00分 ~ 12点00分\r\n13点30分 ~ 23点30分\r\n",
                            60, 2 * 12 * 2)});
    // The text starts at 8, so 9 bytes, a single byte of text, already bring up a notice.
    cases.push_back({"server text",
                     NTF_END_SERVER_TEXT,
                     RecordImage(40).Text(8, Gbk(u8"服务器维护，请稍后再来。")),
                     9,
                     {"frame.ShowTimedNotice"},
                     notice(u8"服务器维护，请稍后再来。", 60)});
    // The text from offset 32 is split at the "|": the front is shown, the rest becomes the link.
    // With an address the notice offers to view the result instead of the plain confirm caption.
    cases.push_back({"session closed",
                     NTF_SESSION_CLOSED,
                     RecordImage(128).Text(32, Gbk(u8"本次比赛已结束|https://example.com/score?id=5")),
                     33,
                     {"frame.ShowTimedNotice"},
                     [](CGameApp&, const FakeFrame& f) {
                         ASSERT_EQ(f.notices.size(), 1u);
                         const TimedBox& box = f.notices[0];
                         EXPECT_EQ(box.text, Gbk(u8"本次比赛已结束"));
                         EXPECT_EQ(box.link, "https://example.com/score?id=5");
                         EXPECT_TRUE(box.signLink);
                         EXPECT_EQ(box.okCaption, Gbk(u8"查看成绩"));
                         EXPECT_EQ(box.cancelCaption, Gbk(u8"退出"));
                         EXPECT_EQ(box.seconds, 60);
                         EXPECT_EQ(box.style, 0x41u);
                         EXPECT_FALSE(box.singleButton);
                     }});
    cases.push_back(
        {"safe box",
         NTF_SAFEBOX_NOTICE,
         RecordImage(28).Int(0, 1002).Int(4, 1).Int(8, 1),
         12,
         {"list.OnSafeBoxNotice 28 uid=1002", "chat.OnSafeBoxNotice 28 uid=1002", "table.OnSafeBoxNotice 28 uid=1002"},
         nullptr});
    {
        // New table at 8, own chair at 12, player count at 16, records from 68. Players are seated
        // by the chair in their record, not by their place in the list: the second one lands in
        // seat 4. The list replaces the old seating, so seat 1, where 1002 sat, must end up empty.
        // A count beyond the records is refused, so the minimum is the whole body.
        RecordImage b(68 + 2 * 136);
        b.Int(8, 9).Int(12, 2).Int(16, 2);
        PutPlayer(b, 68, 1001, 9, 2, "me");
        PutPlayer(b, 68 + 136, 1005, 9, 4, "five");
        cases.push_back(
            {"table changed",
             NTF_TABLE_CHANGED,
             b,
             68 + 2 * 136,
             {"chat.OnTableChanged 340 uid=0", "table.OnTableChanged 340 uid=0", "list.OnTableChanged 340 uid=0"},
             [](CGameApp& a, const FakeFrame&) {
                 EXPECT_EQ(a.GetTableNo(), 9);
                 EXPECT_EQ(a.GetChairNo(), 2);
                 EXPECT_EQ(a.Table().playerCount, 2);
                 EXPECT_EQ(a.Seats()[2].userId, 1001);
                 EXPECT_EQ(a.Seats()[4].userId, 1005);
                 EXPECT_EQ(a.Seats()[1].userId, 0);
             }});
    }
    cases.push_back({"amulet",
                     NTF_SCORE_AMULET,
                     RecordImage(68),
                     0,
                     {"chat.OnScoreAmulet 68 uid=0", "table.OnScoreAmulet 68 uid=0"},
                     nullptr});
    // Eight entries of 52 bytes, user id first and name at +4, make up the 416 bytes. Entry 1
    // starts at 52 and renames 1002 in seat 1; entry 2 at 104 meets an empty seat.
    cases.push_back({"names",
                     NTF_NAMES_CHANGED,
                     RecordImage(416).Int(52, 1002).Text(56, "Robert").Int(104, 4242).Text(108, "x"),
                     416,
                     {"chat.OnNamesChanged 0 uid=-1", "table.OnNamesChanged"},
                     [](CGameApp& a, const FakeFrame&) {
                         EXPECT_EQ(a.GetSeatPlayerName(1), "Robert");
                         EXPECT_EQ(a.Seats()[2].userId, 0); // an empty seat takes no name
                     }});
    // Offset 8 picks the field: 0 changes silver, 1 changes score in the balance case. The amount
    // is at 24 and the chair at 112, the last field, hence 112 + 4 = 116. The two cases after this
    // one spoil one condition each, offset 4 or the game id, and expect both hooks to run while
    // the seat stays as it was.
    cases.push_back({"recharge",
                     NTF_RECHARGE,
                     RecordImage(116).Int(0, 1002).Int(4, 2).Int(8, 0).Int(12, 77).Int(24, 1234).Int(112, 1),
                     116,
                     {"list.OnRechargeNotice 116 uid=1002", "chat.OnRechargeNotice 116 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].silver, 1234); }});
    cases.push_back({"recharge elsewhere",
                     NTF_RECHARGE,
                     RecordImage(116).Int(0, 1002).Int(4, 1).Int(8, 0).Int(12, 77).Int(24, 1234).Int(112, 1),
                     116,
                     {"list.OnRechargeNotice 116 uid=1002", "chat.OnRechargeNotice 116 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].silver, 0); }});
    cases.push_back({"recharge of another game",
                     NTF_RECHARGE,
                     RecordImage(116).Int(0, 1002).Int(4, 2).Int(8, 1).Int(12, 78).Int(24, 1234).Int(112, 1),
                     116,
                     {"list.OnRechargeNotice 116 uid=1002", "chat.OnRechargeNotice 116 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].score, 0); }});
    // Same leading fields as a recharge, but the chair is at 152, and the second hook belongs to
    // the application instead of the chat pane.
    cases.push_back({"balance",
                     NTF_BALANCE_UPDATE,
                     RecordImage(156).Int(0, 1002).Int(4, 2).Int(8, 1).Int(12, 77).Int(24, 640).Int(152, 1),
                     156,
                     {"list.OnBalanceUpdate 156 uid=1002", "app.OnBalanceUpdated 156 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].score, 640); }});
    // The chair is at 8 and the signed score change at 12, so a loss arrives as a negative number.
    cases.push_back({"score result",
                     NTF_SCORE_RESULT,
                     RecordImage(16).Int(0, 1002).Int(4, 3).Int(8, 1).Int(12, -7),
                     16,
                     {"list.OnGameScoreNotice 16 uid=1002", "chat.OnGameScoreNotice 16 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].score, -7); }});
    cases.push_back({"table extra", NTF_TABLE_EXTRA, RecordImage(10), 0, {"table.OnTableExtra 10 uid=0"}, nullptr});
    cases.push_back(
        {"clothes",
         NTF_NEW_CLOTHES,
         RecordImage(12).Int(0, 1002).Int(4, 1).Int(8, 6),
         12,
         {"table.OnNewClothes 12 uid=1002", "list.OnNewClothes 12 uid=1002", "chat.OnNewClothes 12 uid=1002"},
         [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].clothesId, 6); }});
    // The clothes equal those the seat already has, so no pane is told.
    cases.push_back(
        {"same clothes", NTF_NEW_CLOTHES, RecordImage(12).Int(0, 1002).Int(4, 1).Int(8, 5), 12, {}, nullptr});
    cases.push_back({"membership",
                     NTF_MEMBERSHIP,
                     RecordImage(12).Int(0, 1002).Int(4, 1).Int(8, 1),
                     12,
                     {"table.OnMembershipNotice 12 uid=1002", "list.OnMembershipNotice 12 uid=1002",
                      "chat.OnMembershipNotice 12 uid=1002"},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.IsMember(1002), 1); }});
    // These five share one pattern: the body goes unread and whole to table, list and chat, in
    // that order.
    const struct {
        const char* name;
        int id;
        const char* hook;
    } handedOn[] = {{"lottery", NTF_LOTTERY_INFO, "OnLotteryInfo"},
                    {"lottery 2", NTF_LOTTERY_INFO_2, "OnLotteryInfo2"},
                    {"lottery result", NTF_LOTTERY_RESULT, "OnLotteryResult"},
                    {"lottery broadcast", NTF_LOTTERY_BROADCAST, "OnLotteryBroadcast"},
                    {"system notice", NTF_SYSTEM_NOTICE, "OnSystemNotice"}};
    for (const auto& h : handedOn) {
        const std::string tail = std::string(h.hook) + " 60 uid=9";
        cases.push_back(
            {h.name, h.id, RecordImage(60).Int(0, 9), 0, {"table." + tail, "list." + tail, "chat." + tail}, nullptr});
    }
    {
        // The player record takes the first 136 bytes; the remaining 28 are not required, as the
        // minimum shows.
        RecordImage b(164);
        PutPlayer(b, 0, 1006, 3, 3, "new");
        cases.push_back({"user enters",
                         NTF_USER_ENTER_TABLE,
                         b,
                         136,
                         {"chat.OnUserEnterTable 1006", "list.AddPlayer 1006", "table.OnUserEnterTable 1006"},
                         [](CGameApp& a, const FakeFrame&) {
                             EXPECT_EQ(a.Seats()[3].userId, 1006);
                             EXPECT_EQ(a.GetSeatPlayerName(3), "new");
                             EXPECT_EQ(a.Seats()[3].portraitId, 7);
                         }});
    }
    // The table number at 28 must be the own one, here 3. The next case sends 4 and expects the
    // seat of 1002 to stay and no hook to run.
    cases.push_back(
        {"user leaves",
         NTF_USER_LEAVE_TABLE,
         RecordImage(32).Int(0, 1002).Int(4, 1).Int(28, 3),
         32,
         {"chat.OnUserLeaveTable 1002", "list.OnUserLeaveTable 320 uid=1002", "table.OnUserLeaveTable 1002"},
         [](CGameApp& a, const FakeFrame& f) {
             EXPECT_EQ(a.Seats()[1].userId, 0);
             EXPECT_TRUE(f.notices.empty()); // the own user sits, he watches nobody
         }});
    cases.push_back({"user of another table",
                     NTF_USER_LEAVE_TABLE,
                     RecordImage(32).Int(0, 1002).Int(4, 1).Int(28, 4),
                     32,
                     {},
                     [](CGameApp& a, const FakeFrame&) { EXPECT_EQ(a.Seats()[1].userId, 1002); }});
    {
        // Table at 4, player count at 8, user ids from 12, player records from 64. After two
        // records, at 64 + 2 * 136 = 336, five more bytes follow; these go to the game part as its
        // own data, after the panes have been told. Without them the game part is still called,
        // with length 0.
        RecordImage b(64 + 2 * 136 + 5);
        b.Int(4, 12).Int(8, 2).Int(12, 1007).Int(16, 1001);
        PutPlayer(b, 64, 1007, 12, 0, "seven");
        PutPlayer(b, 64 + 136, 1001, 12, 1, "me");
        cases.push_back({"random table",
                         NTF_RANDOM_TABLE,
                         b,
                         64 + 2 * 136,
                         {"chat.OnRandomTable 0 uid=-1", "list.OnRandomTable 0 uid=-1", "table.OnRandomTable",
                          "notify.OnRandomTableStart 5"},
                         [](CGameApp& a, const FakeFrame&) {
                             EXPECT_EQ(a.GetTableNo(), 12);
                             EXPECT_EQ(a.Table().tableNo, 12);
                             EXPECT_EQ(a.GetChairNo(), 1);
                             EXPECT_EQ(a.Table().playerCount, 2);
                             EXPECT_EQ(a.Seats()[0].userId, 1007);
                             EXPECT_EQ(a.Seats()[1].userId, 1001);
                         }});
    }
    return cases;
}

} // namespace

TEST_F(Router, EveryNotificationReachesItsRecordsAndHooks)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so each round ends the previous state
        // before building a new one. That keeps the cases independent of their order.
        TearDown();
        log.clear();
        frame.notices.clear();
        SetUp();
        Route(c.id, c.body.Bytes(), c.body.Size());
        // Compares the whole sequence, so a missing, an extra or a swapped call fails.
        EXPECT_EQ(log, c.calls);
        if (c.check)
            c.check(app, frame);
    }
}

TEST_F(Router, ABodyCutBeforeItsLastFieldDoesNothing)
{
    for (const Case& c : Cases()) {
        // Besides having no cut to try, such a case would make minimum - 1 wrap round to a huge
        // unsigned length.
        if (c.minimum == 0)
            continue;
        SCOPED_TRACE(c.name);
        TearDown();
        log.clear();
        frame.notices.clear();
        SetUp();
        const std::string before = Records();
        for (std::size_t n : {std::size_t{0}, c.minimum - 1})
            Route(c.id, c.body.Bytes(), n);
        // The streamed log.front() is evaluated only when the expectation fails, and then the log
        // has at least one entry.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(Records(), before);
        // Exactly the minimum is enough.
        Route(c.id, c.body.Bytes(), c.minimum);
        // Compares only whether something was called, since the lengths in the entries differ from
        // those of the full body.
        EXPECT_EQ(log.empty(), c.calls.empty());
    }
}

// Apart from its chair each body fits the table, so nothing else can explain the silence: the
// clothes are new (6, not 5) and the leaving user is at table 3. The values sit just outside both
// ends, 8 and -1, plus the smallest int, which is written as a subtraction because 2147483648 does
// not fit an int.
TEST_F(Router, AChairOutsideTheTableDoesNothing)
{
    const struct {
        int id;
        RecordImage body;
    } bad[] = {
        {NTF_SAFEBOX_NOTICE, RecordImage(28).Int(0, 1002).Int(4, 8).Int(8, 1)},
        {NTF_SAFEBOX_NOTICE, RecordImage(28).Int(0, 1002).Int(4, -1).Int(8, 1)},
        {NTF_TABLE_CHANGED, RecordImage(68).Int(8, 9).Int(12, 8)},
        {NTF_RECHARGE, RecordImage(116).Int(0, 1002).Int(4, 2).Int(12, 77).Int(112, 9)},
        {NTF_BALANCE_UPDATE, RecordImage(156).Int(0, 1002).Int(4, 2).Int(12, 77).Int(152, -3)},
        {NTF_SCORE_RESULT, RecordImage(16).Int(0, 1002).Int(8, 8).Int(12, 5)},
        {NTF_NEW_CLOTHES, RecordImage(12).Int(0, 1002).Int(4, 8).Int(8, 6)},
        {NTF_MEMBERSHIP, RecordImage(12).Int(0, 1002).Int(4, -1).Int(8, 1)},
        {NTF_USER_ENTER_TABLE, RecordImage(136).Int(0, 1006).Int(16, 8)},
        {NTF_USER_ENTER_TABLE, RecordImage(136).Int(0, 1006).Int(16, -2147483647 - 1)},
        {NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, 1002).Int(4, 8).Int(28, 3)},
    };
    // A watcher slot that claims an impossible chair must not let a bad chair through either.
    app.Watchers()[0].chairNo = 8;
    // Taken after the watcher's chair was changed, so that change does not count as one made by
    // the router.
    const std::string before = Records();
    for (const auto& b : bad)
        Route(b.id, b.body.Bytes(), b.body.Size());
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(Records(), before);
}

TEST_F(Router, CountsAreCutToWhatTheBodyHolds)
{
    // Stats claiming far more entries than follow: the one entry there is taken.
    RecordImage stats(4 + 52 + 30);
    // The body has 86 bytes: after the count, 82 remain, which is one entry of 52 and 30 bytes of
    // a broken second. The title fills its 16 bytes up to the end of the first entry.
    stats.Int(0, 0x7FFFFFFF).Int(4 + 16, 1002).Int(4 + 24, 11).Fill(4 + 36, 16, 'T');
    Route(NTF_PLAYER_STATS, stats.Bytes(), stats.Size());
    EXPECT_EQ(app.Seats()[1].score, 11);
    EXPECT_EQ(FieldText(app.Seats()[1].levelTitle, 16), std::string(15, 'T')); // 16 bytes without a NUL: 15 kept
    // A negative count takes none, the hook still hears of it.
    log.clear();
    // One complete entry for 1002 is present with score 99, so the score staying at 11 shows that
    // the negative count was obeyed.
    Route(NTF_PLAYER_STATS, RecordImage(56).Int(0, -5).Int(20, 1002).Int(28, 99).Bytes(), 56);
    EXPECT_EQ(app.Seats()[1].score, 11);
    EXPECT_EQ(log, CallLog{"list.OnPlayerStats 56 uid=-5"});

    // Player lists: a count beyond the records present is refused, more than 8 records keep 8 seats.
    log.clear();
    const std::string before = Records();
    // Unlike stats, which take the entries that are there, a player list with too few records is
    // dropped whole: half a list would empty the seats of players who are still there.
    Route(NTF_RANDOM_TABLE, RecordImage(64 + 136).Int(8, 2).Bytes(), 64 + 136);
    Route(NTF_TABLE_CHANGED, RecordImage(68 + 136).Int(12, 0).Int(16, 1000).Bytes(), 68 + 136);
    Route(NTF_TABLE_CHANGED, RecordImage(68 + 136).Int(12, 0).Int(16, -1).Bytes(), 68 + 136);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Records(), before);
    RecordImage nine(64 + 9 * 136);
    // Nine players on chairs 0 to 8 are all present in the body, so the list is accepted and the
    // one for chair 8 finds no seat.
    nine.Int(4, 5).Int(8, 9);
    for (int i = 0; i < 9; ++i)
        PutPlayer(nine, 64 + 136 * static_cast<std::size_t>(i), 2000 + i, 5, i, "p");
    Route(NTF_RANDOM_TABLE, nine.Bytes(), nine.Size());
    EXPECT_EQ(app.Table().playerCount, 8);
    EXPECT_EQ(app.Seats()[7].userId, 2007);
    // The game part starts behind all nine records, not behind the eight that were kept; otherwise
    // 136 bytes would be reported here.
    EXPECT_EQ(log.back(), "notify.OnRandomTableStart 0");

    // Closed hours: at most 8 periods, and only those whose start and end both lie in the body.
    int periods = 0;
    RecordImage hours(92);
    hours.Int(8, 50);
    CGameNotify::ClosedHoursText(hours.Data(), hours.Size(), &periods);
    EXPECT_EQ(periods, 8);
    // With 64 bytes the second period has its start at 32 but its end would lie at 64 to 67, just
    // past the body, so one period is left.
    hours.Int(8, 2).Int(28, 900).Int(32, 1000).Int(60, 1100);
    const std::string one = CGameNotify::ClosedHoursText(hours.Data(), 64, &periods);
    EXPECT_EQ(periods, 1);
    EXPECT_EQ(one, Gbk(u8"已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n9点00分 ~ 11点00分\r\n"));
    // Without any period the heading for the list is dropped too, and the counter is set to 0
    // rather than left at the 1 from the call before.
    EXPECT_EQ(CGameNotify::ClosedHoursText(hours.Data(), 12, &periods), Gbk(u8"已超出限定时间，不能继续游戏。"));
    EXPECT_EQ(periods, 0);
}

TEST_F(Router, TextsEndWithinTheBody)
{
    // A server text without a NUL ends with the body.
    RecordImage text(8 + 6);
    text.Fill(8, 6, 'x');
    Route(NTF_END_SERVER_TEXT, text.Bytes(), text.Size());
    ASSERT_EQ(frame.notices.size(), 1u);
    EXPECT_EQ(frame.notices[0].text, "xxxxxx");
    // An end-of-stay text without "|" is the whole message with no address; a second "|" stays in the address.
    std::string message, address;
    RecordImage plain(40);
    plain.Text(32, "bye");
    CGameNotify::SplitSessionText(plain.Data(), plain.Size(), message, address);
    EXPECT_EQ(message, "bye");
    EXPECT_EQ(address, "");
    RecordImage bars(32 + 9);
    bars.Text(32, "a|b|c|ddd"); // no NUL before the body ends
    CGameNotify::SplitSessionText(bars.Data(), bars.Size(), message, address);
    EXPECT_EQ(message, "a");
    EXPECT_EQ(address, "b|c|ddd");
    frame.notices.clear();
    Route(NTF_SESSION_CLOSED, plain.Bytes(), plain.Size());
    ASSERT_EQ(frame.notices.size(), 1u);
    EXPECT_TRUE(frame.notices[0].link.empty());
}

TEST_F(Router, SeatsStayDuringAGame)
{
    // A game clock other than 0 is what marks a running game here. The three bodies are otherwise
    // acceptable, so it is the clock alone that holds back both the records and the hooks.
    frame.gameClock = 1000;
    const std::string before = Records();
    RecordImage enter(136);
    PutPlayer(enter, 0, 1006, 3, 3, "new");
    Route(NTF_USER_ENTER_TABLE, enter.Bytes(), enter.Size());
    Route(NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, 1002).Int(4, 1).Int(28, 3).Bytes(), 32);
    RecordImage change(68 + 136);
    change.Int(8, 9).Int(12, 2).Int(16, 1);
    PutPlayer(change, 68, 1001, 9, 2, "me");
    Route(NTF_TABLE_CHANGED, change.Bytes(), change.Size());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Records(), before);
}

TEST_F(Router, AWatcherWhoseWatchedPlayerLeavesIsToldSo)
{
    // The own user now watches chair 1 instead of playing, so the departure of 1002 ends his stay.
    app.Launch().lookerOn = 1;
    app.Launch().chairNo = 1;
    GbkCopyField(app.Seats()[1].nickName, sizeof app.Seats()[1].nickName, "wang");
    Route(NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, 1002).Int(4, 1).Int(28, 3).Bytes(), 32);
    ASSERT_EQ(frame.notices.size(), 1u);
    // The names come from the seat that is empty by the end, so the text has to be built before
    // the seat is cleared.
    EXPECT_EQ(frame.notices[0].text, Gbk(u8"老王[wang] 已经离开，旁观结束。"));
    EXPECT_EQ(frame.notices[0].seconds, 30);
    EXPECT_EQ(log.back(), "frame.ShowTimedNotice");
    EXPECT_EQ(app.Seats()[1].userId, 0);
}

TEST_F(Router, UnknownPlayersAndIdsChangeNothing)
{
    // This status makes 1002 a member beforehand, which turns the membership body below into a
    // repeat.
    app.Seats()[1].status = 1;
    const std::string before = Records();
    Route(NTF_WATCHER_LEAVE, RecordImage(4).Int(0, 4444).Bytes(), 4);
    Route(NTF_WATCHER_LEAVE, RecordImage(4).Bytes(), 4); // user id 0 is an empty slot, no player
    // Chair 1 is valid but held by 1002, so the user id has to match the seat as well as the chair
    // being in range.
    Route(NTF_NEW_CLOTHES, RecordImage(12).Int(0, 4444).Int(4, 1).Int(8, 6).Bytes(), 12);
    Route(NTF_MEMBERSHIP, RecordImage(12).Int(0, 1002).Int(4, 1).Int(8, 1).Bytes(), 12); // already a member
    Route(NTF_SAFEBOX_NOTICE, RecordImage(28).Int(4, 2).Int(8, 1).Bytes(), 28);          // an empty seat
    Route(NTF_SAFEBOX_NOTICE, RecordImage(28).Int(4, 1).Int(8, 0).Bytes(), 28);          // no notice flag
    // The return value tells whether the id is known: 0 for one the router does not handle, 1 for
    // a chat message even with an empty body.
    EXPECT_EQ(notify.OnGameNotify(201160, nullptr, 0), 0);
    EXPECT_EQ(notify.OnGameNotify(NTF_CHAT, nullptr, 0), 1); // handed on as it is; the pane reads nothing
    EXPECT_EQ(log, CallLog{"chat.OnUserChat 0 uid=-1"});
    EXPECT_EQ(Records(), before);
}

TEST_F(Router, WithoutPanesOrFrameTheRecordsStillChange)
{
    frame.panes = false;
    Route(NTF_SCORE_RESULT, RecordImage(16).Int(0, 1002).Int(8, 1).Int(12, 4).Bytes(), 16);
    Route(NTF_END_NO_SILVER, RecordImage(4).Int(0, 1002).Bytes(), 4);
    EXPECT_EQ(app.Seats()[1].score, 4);
    EXPECT_EQ(log, CallLog{"frame.ShowTimedNotice"}); // the notice needs the frame, not the panes
    app.SetUiLink(nullptr);
    log.clear();
    Route(NTF_SCORE_RESULT, RecordImage(16).Int(0, 1002).Int(8, 1).Int(12, 4).Bytes(), 16);
    Route(NTF_END_NO_SILVER, RecordImage(4).Int(0, 1002).Bytes(), 4);
    Route(NTF_PLAYER_LEFT, RecordImage(28).Bytes(), 28);
    // The same result was routed twice, 4 + 4: the value is added to the score, not stored in its
    // place, and this works without a frame.
    EXPECT_EQ(app.Seats()[1].score, 8);
    // Of the three steps for a player who left, only hiding the wait text is possible without a
    // frame.
    EXPECT_EQ(log, CallLog{"wait.hide"});
}

TEST_F(Router, ARandomTableWithoutTheOwnUserKeepsHisChair)
{
    RecordImage b(64 + 136);
    b.Int(4, 6).Int(8, 1).Int(12, 1009);
    PutPlayer(b, 64, 1009, 6, 0, "nine");
    Route(NTF_RANDOM_TABLE, b.Bytes(), b.Size());
    // The own user 1001 is not in the list, so his chair keeps the 0 from SetUp while table and
    // seats are taken over, even though 1009 now occupies seat 0.
    EXPECT_EQ(app.GetChairNo(), 0);
    EXPECT_EQ(app.GetTableNo(), 6);
    EXPECT_EQ(app.Seats()[0].userId, 1009);
}
