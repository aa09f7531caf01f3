// The connection's request call, time-outs, statistics and every framework builder, on a scripted transport: the
// bodies are compared with byte images built from the documented offsets, and the replies run through each
// builder's handling.
#include "framework/CGameConnection.h"
#include "RecordImage.h"
#include "ScriptedLink.h"
#include "TempFolder.h"
#include "framework/AppUiLink.h"
#include "framework/CGameApp.h"
#include "framework/MachineId.h"
#include "framework/RequestIds.h"
#include "platform/BusyCursor.h"
#include "platform/ExecutableDir.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// The own user sits in chair 1 and the other one in chair 0, so a builder that mixes up chair and
// user shows in the bytes.
constexpr int kOwnId = 1001;
constexpr int kOtherId = 2002;

// Stands in for a game. It lends the connection a game state buffer to write into, supplies the
// extra value for the enter request and records which silver prompt was asked for, so tests can
// check the effects of replies without a window.
class TestApp : public CGameApp
{
public:
    TestApp() : CGameApp("qnbe", 31310, 6, 1) {}
    // The span's 572 bytes are also the limit for table data: RequestTableData() fills at most
    // this much, however long the reply is.
    std::span<unsigned char> GetGameStartInfo() override { return state; }
    int GetEnterExtra() override { return enterExtra; }
    // The flag in the pair tells the two prompts apart: true for too low, false for too high. Of
    // the data only the length is kept.
    void PromptSilverTooLow(const void*, std::size_t length) override { prompts.push_back({true, length}); }
    void PromptSilverTooHigh(const void*, std::size_t length) override { prompts.push_back({false, length}); }

    std::array<unsigned char, 572> state{};
    int enterExtra = 0;
    std::vector<std::pair<bool, std::size_t>> prompts;
};

// Takes the place of the user interface. Chat lines and the starts and stops of the idle timer are
// recorded; the other calls return fixed answers and have no effect.
class FakeUi : public AppUiLink
{
public:
    int GetGameClockTimerId() override { return 0; }
    int AppendChatText(const std::string& text) override
    {
        chat.push_back(text);
        return 1;
    }
    int ShowTimedMsgBox(TimedBox&) override { return 2; }
    void ShowTimedNotice(const TimedBox&) override {}
    bool TransferFromSafeBox(int) override { return false; }
    void InitIdleSeconds() override { ++idleInits; }
    void StopIdleTimer() override { ++idleStops; }

    std::vector<std::string> chat;
    int idleInits = 0;
    int idleStops = 0;
};

// The connection under test on top of a transport that takes its replies from a script and records
// each request. It also opens the latency statistics to the tests and catches the table data that
// EnterGame() passes on.
class Link : public ScriptedLink<CGameConnection>
{
public:
    using ScriptedLink<CGameConnection>::ScriptedLink;
    void OnTableInfo(const void* data, std::size_t length) override
    {
        const auto* p = static_cast<const unsigned char*>(data);
        // Copies the bytes, so a test can compare them after EnterGame() has returned and the
        // reply is gone.
        tableInfo.emplace_back(p, p + length);
    }
    using CGameConnection::m_stats;
    std::vector<std::vector<unsigned char>> tableInfo;
};

// Builds a reply or body of 32-bit words, 4 bytes apart. The size is a minimum: Words({6, 1}, 28)
// gives 28 bytes with the words at +0 and +4, while Words({30}) gives just 4.
std::vector<unsigned char> Words(std::initializer_list<std::int32_t> words, std::size_t size = 0)
{
    RecordImage image(std::max(size, words.size() * 4));
    std::size_t at = 0;
    for (std::int32_t w : words) {
        image.Int(at, w);
        at += 4;
    }
    return image.Bytes();
}

// Fixture for the tests on the scripted link: a table in room 5, table 3, with the own user in
// chair 1 and another in chair 0. A test queues a reply with link.Script(), calls a builder, then
// looks at link.Last() for what was sent and at the text, `app` and `ui` for what the reply
// caused. The values set in SetUp() come back as literal numbers in the expected bodies, so
// changing one means changing both.
class Connection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExecutableDirOverride(folder.Path()); // the log of the activity configuration goes here
        LaunchInfo& l = app.Launch();
        l.userId = kOwnId;
        l.gameId = 77;
        l.roomId = 5;
        l.tableNo = 3;
        l.chairNo = 1;
        // Replies that forbid a transfer or name a daily limit put this title into their text.
        GbkCopyField(l.windowTitle, sizeof l.windowTitle, Gbk(u8"象棋一区"));
        // Expected at +88 of the enter body.
        app.Room().enterValue = 4242;
        Seat(1, kOwnId, "own");
        Seat(0, kOtherId, "other");
        // Status 9 is expected at +4 of the enter body and of the player record, and the 5000
        // silver at +80 of the transfer bodies.
        app.Seats()[1].status = 9;
        app.Seats()[1].silver = 5000;
        app.SetUiLink(&ui);
        machineId = GetMachineId();
    }
    void TearDown() override
    {
        // The hook is static and would shorten the waits of every later test.
        CGameConnection::SetTimeoutHook({});
        SetExecutableDirOverride("");
    }
    void Seat(int chair, int userId, const std::string& name)
    {
        PlayerSlot& s = app.Seats()[static_cast<std::size_t>(chair)];
        s.userId = userId;
        s.chairNo = chair;
        // The same table as in the launch data, so both players count as sitting at the own table.
        s.tableNo = 3;
        GbkCopyField(s.userName, sizeof s.userName, name);
    }
    // The request head of the own user at +0.
    RecordImage Head(std::size_t size) const
    {
        RecordImage image(size);
        // User, room, table and chair as set in SetUp(). The image is returned by value, so a case
        // can chain its own fields behind the head.
        image.Int(0, kOwnId).Int(4, 5).Int(8, 3).Int(12, 1);
        return image;
    }

    TempFolder folder;
    TestApp app;
    FakeUi ui;
    Link link{app};
    std::string machineId;
};

// ---------------------------------------------------------------------------------------------------- CallServer

TEST_F(Connection, CallServerResults)
{
    const std::string serverText = Gbk(u8"服务器维护");
    const unsigned char body[3] = {1, 2, 3};
    // Each row gives the state of the link, the request and the scripted reply, then what
    // CallServer() must leave behind. Whatever the server answers is a success except a server
    // text, 60031, whose data moves into the text and is no longer handed out as data. The length
    // goes in as the body's size and comes out as that of the reply. Where `sent` is false the
    // call must end before the transport sees it.
    const struct {
        const char* name;
        bool connected;
        int wait;
        const void* body;
        int length;
        ScriptedReply reply;
        int result;
        int code;         // expected reply code (the call starts with 777)
        std::string text; // expected text (the call starts with "keep")
        std::vector<unsigned char> data;
        bool sent;
    } cases[] = {
        {"link down, awaited", false, 1, body, 3, Answer(10), 0, 1031, Gbk(u8"与服务器连接断开。"), {}, false},
        {"link down, not awaited", false, 0, body, 3, Answer(10), 0, 1031, Gbk(u8"与服务器连接断开。"), {}, false},
        {"sent without waiting", true, 0, body, 3, Answer(10), 1, 0, "keep", {}, true},
        {"reply 10 with data", true, 1, body, 3, Answer(10, {9, 8, 7}), 1, 10, "keep", {9, 8, 7}, true},
        {"reply 1000", true, 1, body, 3, Answer(1000), 1, 1000, Gbk(u8"对象不存在。"), {}, true},
        {"unknown code", true, 1, body, 3, Answer(123456), 1, 123456, "keep", {}, true},
        {"server text", true, 1, body, 3, Answer(60031, TextBytes(serverText)), 0, 60031, serverText, {}, true},
        {"server text without NUL",
         true,
         1,
         body,
         3,
         Answer(60031, TextBytes("abc", false)),
         0,
         60031,
         "abc",
         {},
         true},
        {"server text empty", true, 1, body, 3, Answer(60031), 0, 60031, "", {}, true},
        {"time-out", true, 1, body, 3, NoReply(), 0, 1030, Gbk(u8"请求处理超时。"), {}, true},
        {"send fails", true, 1, body, 3, SendFailure(), 0, 777, Gbk(u8"请求发送失败。"), {}, true},
        {"null body with a length", true, 1, nullptr, 5, Answer(10), 0, 777, Gbk(u8"请求发送失败。"), {}, false},
        {"negative length", true, 1, body, -1, Answer(10), 0, 777, Gbk(u8"请求发送失败。"), {}, false},
        {"no body", true, 1, nullptr, 0, Answer(10), 1, 10, "keep", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied because a row that is refused before sending leaves its scripted
        // reply unused; the next row would otherwise receive it.
        link.requests.clear();
        link.replies.clear();
        link.SetConnected(c.connected);
        link.Script(c.reply);
        std::string text = "keep";
        int length = c.length;
        // 777 shows who wrote the code: it survives when sending fails or the body is refused,
        // while a request sent without waiting sets it to 0.
        int code = 777;
        // The call starts with an old buffer in the pointer, so a row without data proves that it
        // is cleared and not left over.
        std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[1]);
        EXPECT_EQ(link.CallServer(text, 201140, length, c.body, code, data, c.wait), c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
        // Must hold before going on, since the length is used below as the end of the range read
        // from the data.
        ASSERT_EQ(length, static_cast<int>(c.data.size()));
        EXPECT_EQ(data != nullptr, !c.data.empty());
        if (data) {
            EXPECT_EQ(std::vector<unsigned char>(data.get(), data.get() + length), c.data);
        }
        // "send fails" counts as one request, because the transport was reached; a null body with
        // a length and a negative length never get that far.
        ASSERT_EQ(link.requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(link.Last().wait, c.wait);
            EXPECT_EQ(link.Last().body.size(), static_cast<std::size_t>(c.length));
        }
    }
}

TEST_F(Connection, TimeOutsByRequestId)
{
    // The ids stand for the groups of waits: 30 s, 15 s, 5 s and 10 s. The rows 201308, 200040 and
    // 0 take the same 10 s as 227010.
    const struct {
        int id;
        int seconds;
    } cases[] = {{200110, 30}, {214000, 30}, {214001, 30}, {214010, 30}, {201001, 15}, {201125, 5},
                 {201130, 5},  {227010, 10}, {201308, 10}, {200040, 10}, {0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(link.GetRequestTimeout(c.id), c.seconds);
        std::string text;
        int length = 0, code = 0;
        std::unique_ptr<std::uint8_t[]> data;
        link.CallServer(text, c.id, length, nullptr, code, data, 1);
        // The table speaks in seconds and the transport in milliseconds, so 15 s must arrive as
        // 15000.
        EXPECT_EQ(link.Last().timeoutMs, c.seconds * 1000);
    }
    CGameConnection::SetTimeoutHook([](int, int ms) { return ms / 100; });
    std::string text;
    int length = 0, code = 0;
    std::unique_ptr<std::uint8_t[]> data;
    link.CallServer(text, 201001, length, nullptr, code, data, 1);
    // 201001 has 15 s; the hook gets 15000 ms and returns 150, which replaces the original wait.
    EXPECT_EQ(link.Last().timeoutMs, 150);
}

TEST_F(Connection, BusyCursorStandsOnlyWhileTheCallRuns)
{
    // `up` rises with each Show() and falls with each Restore(), so it is 0 again only if the two
    // are balanced.
    struct Counting : BusyCursor {
        bool Show() override
        {
            ++shows;
            ++up;
            return true;
        }
        void Restore() override { --up; }
        int shows = 0;
        int up = 0;
    } cursor;
    SetBusyCursor(&cursor);
    std::string text;
    int length = 0, code = 0;
    std::unique_ptr<std::uint8_t[]> data;
    link.CallServer(text, 201001, length, nullptr, code, data, 1);
    // The second call times out: the cursor has to be restored on the failing path as well.
    link.Script(NoReply());
    link.CallServer(text, 201001, length, nullptr, code, data, 1);
    // The cursor object is local, so it is taken out of use before it goes out of scope.
    SetBusyCursor(nullptr);
    EXPECT_EQ(cursor.shows, 2);
    EXPECT_EQ(cursor.up, 0);
}

TEST_F(Connection, LatencyReportFromTheInjectedClock)
{
    // Only an awaited request gets a scripted reply. One that isn't awaited would leave it in the
    // queue for the next call, so the 9000 ms of such a call are never played.
    auto call = [&](ScriptedReply r, int wait = 1) {
        if (wait)
            link.Script(std::move(r));
        std::string text;
        int length = 0, code = 0;
        std::unique_ptr<std::uint8_t[]> data;
        link.CallServer(text, 201140, length, nullptr, code, data, wait);
    };
    auto report = [&] {
        EXPECT_EQ(link.ReportLatency(), 1);
        EXPECT_EQ(link.Last().id, REQ_LATENCY_REPORT);
        EXPECT_EQ(link.Last().wait, 0);
        return link.Last().body;
    };
    call(Answer(10, {}, 100));
    call(Answer(10, {}, 300));
    call(Answer(60031, {}, 200));  // a server text is a reply too
    call(NoReply(5000));           // no reply: not counted
    call(Answer(10, {}, 9000), 0); // not awaited: not counted
    EXPECT_EQ(link.m_stats.Count(), 3u);
    // Three replies of 100, 300 and 200 ms: the mean is 600 / 3 = 200 and the longest is 300.
    EXPECT_EQ(report(), Words({kOwnId, 200, 300, 0}));
    // A report starts the statistics afresh, which is why the next one carries zeros.
    EXPECT_EQ(link.m_stats.Count(), 0u);
    EXPECT_EQ(report(), Words({kOwnId, 0, 0, 0}));
    call(Answer(10, {}, 70000));
    // A reply time of 70000 ms is reported as 60000, in the mean as well as in the maximum.
    EXPECT_EQ(report(), Words({kOwnId, 60000, 60000, 0}));
}

// ---------------------------------------------------------------------------------------------------- bodies

TEST_F(Connection, EveryBuilderBody)
{
    // Without these options the silver, safe-box and random-table builders refuse before sending,
    // and their rows would find no request to compare.
    app.Room().optionsA = kRoomA_Silver;
    app.Room().optionsB = kRoomB_SafeBox | kRoomB_RandomTable | kRoomB_TableSwitch;
    app.enterExtra = 6;
    const std::string own = "own";
    // 108 bytes, since kRoomB_LeaveGame is not among the options; with it a player record follows.
    // The 6 at +72 is the application's extra value and the 0 at +56 the looker-on flag.
    RecordImage enter(108);
    enter.Int(0, kOwnId)
        .Int(4, 9)
        .Int(8, 77)
        .Int(12, 5)
        .Int(16, 3)
        .Int(20, 1)
        .Text(24, machineId)
        .Int(56, 0)
        .Int(72, 6)
        .Int(88, 4242);
    // Opening and querying the safe box send the same body and differ only in the request id.
    RecordImage safeOpen(76);
    safeOpen.Int(0, kOwnId).Int(4, 77).Text(12, machineId);
    // Both directions share one layout, with +84 telling them apart: 1 for saving and 2 for
    // taking. A saving carries no answer, so its +24 is 0.
    auto transfer = [&](int amount, int answer, int direction) {
        RecordImage t(112);
        t.Int(0, kOwnId)
            .Int(4, 77)
            .Int(8, 5)
            .Int(12, 3)
            .Int(16, 1)
            .Int(20, amount)
            .Int(24, answer)
            .Text(48, machineId)
            .Int(80, 5000)
            .Int(84, direction);
        return t;
    };
    // The user and chair that leave stand at +0 and +12, but +28 always names the own user, who
    // sends the request. The word at +16 is 1 when someone else is being removed and 0 when the
    // own user leaves.
    auto leave = [&](int user, int chair, int other) {
        RecordImage b(96);
        b.Int(0, user)
            .Int(4, 5)
            .Int(8, 3)
            .Int(12, chair)
            .Int(16, other)
            .Int(20, 3)
            .Int(24, 1)
            .Int(28, kOwnId)
            .Text(32, machineId);
        return b;
    };
    auto chat = [&](const std::string& text) {
        RecordImage b = Head(128);
        b.Text(16, machineId).Text(48, text);
        return b;
    };
    // Longer than a chat line may be: of these 100 bytes the first 61 are sent.
    const std::string hundred(100, 'a');
    // 60 ASCII bytes and a two-byte character: the character would end at byte 62, so it stays out.
    const std::string split = std::string(60, 'b') + Gbk(u8"象");
    const std::string fits = std::string(59, 'c') + Gbk(u8"象"); // ends at byte 61: kept whole
    unsigned char out32[32];
    unsigned char out24[24];
    unsigned char out124[124];
    // `amount` is passed by address and its 250 is what the saving request must carry at +20.
    int amount = 250, code = 0, out = 0;
    std::string text;

    // The calls are stored as functions so that each runs only after the recorded requests have
    // been cleared. In the two call-player rows +20 holds the chair of the called player: the
    // other user sits in chair 0, and 4711 has no seat, which gives -1. The claims differ in size
    // as well as in id: 104 bytes, or 136 with the machine id at +72.
    const struct {
        const char* name;
        std::function<void()> call;
        int id;
        int wait;
        RecordImage body;
    } cases[] = {
        {"enter game, 108 bytes without B6", [&] { link.EnterGame(text); }, 200110, 1, enter},
        {"check version", [&] { link.CheckVersion(text, nullptr, nullptr); }, 201001, 1, RecordImage(0)},
        {"activity configuration", [&] { link.LoadActivityConfig(); }, 201308, 1, RecordImage(0)},
        {"query game running", [&] { link.QueryGameRunning(); }, 201130, 1, Head(32)},
        {"table data", [&] { link.RequestTableData(); }, 201140, 1, Head(32)},
        {"start", [&] { link.RequestStart(text); }, 201160, 0, Head(32)},
        {"start checked", [&] { link.RequestStartChecked(text); }, 201161, 1, Head(32)},
        {"change table", [&] { link.ChangeTable(text); }, 201300, 1, Head(32)},
        {"random table", [&] { link.RequestRandomTable(text); }, 201302, 1, Head(32)},
        {"leave table, own", [&] { link.LeaveTable(kOwnId, 1); }, 201120, 0, leave(kOwnId, 1, 0)},
        {"leave table, other", [&] { link.LeaveTable(kOtherId, 0); }, 201120, 0, leave(kOtherId, 0, 1)},
        {"leave game", [&] { link.LeaveGame(text, kOwnId, 1); }, 201125, 1, leave(kOwnId, 1, 0)},
        {"chat to others", [&] { link.SendChatToOthers("hi"); }, 201210, 0, chat("hi")},
        {"chat to all, cut to 61 bytes", [&] { link.SendChatToAll(hundred); }, 201211, 0, chat(hundred.substr(0, 61))},
        {"chat never splits a character", [&] { link.SendChatToAll(split); }, 201211, 0, chat(split.substr(0, 60))},
        {"chat keeps a character ending at 61", [&] { link.SendChatToAll(fits); }, 201211, 0, chat(fits)},
        {"call player at the table", [&] { link.CallPlayer(kOtherId); }, 201200, 0,
         Head(40).Int(16, kOtherId).Int(20, 0)},
        {"call player not at the table", [&] { link.CallPlayer(4711); }, 201200, 0, Head(40).Int(16, 4711).Int(20, -1)},
        {"concede", [&] { link.SendConcede(3); }, 201180, 0, Head(36).Int(16, 3)},
        {"silver reward", [&] { link.RequestSilverReward(text, 500); }, 201303, 1,
         RecordImage(192).Int(0, kOwnId).Int(4, 77).Int(8, 5).Int(12, 3).Int(16, 1).Int(20, 500).Text(28, machineId)},
        {"relief claim", [&] { link.ClaimRelief(text, 40, 1, &out); }, 214000, 1,
         Head(104).Text(16, own).Int(52, 40).Int(56, 1)},
        {"relief claim ex", [&] { link.ClaimReliefEx(text, 41, 0, &out); }, 214001, 1,
         Head(136).Text(16, own).Int(52, 41).Int(56, 0).Text(72, machineId)},
        {"relief configuration", [&] { link.GetReliefConfig(text, 42, out124); }, 214010, 1, Head(320).Int(20, 42)},
        {"lottery", [&] { link.DrawLottery(); }, 214102, 0, Head(428).Text(28, own).Text(60, machineId)},
        {"lottery 2", [&] { link.DrawLottery2(); }, 214104, 0, Head(428).Text(28, own).Text(60, machineId)},
        {"safe box open", [&] { link.OpenSafeBox(text, out32); }, 200040, 1, safeOpen},
        {"safe box query", [&] { link.QuerySafeBox(text, out24, &code); }, 200043, 1, safeOpen},
        {"safe box save", [&] { link.SaveToSafeBox(text, &amount, &code); }, 200042, 1, transfer(250, 0, 1)},
        {"safe box take", [&] { link.TakeFromSafeBox(text, 300, 17); }, 200041, 1, transfer(300, 17, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.requests.clear();
        c.call();
        // Exactly one request per builder; Last() below would have nothing to return if there were
        // none. The builders' results are not looked at here, as ReplyHandling covers them.
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(link.Last().id, c.id);
        EXPECT_EQ(link.Last().wait, c.wait);
        EXPECT_EQ(link.Last().body, c.body.Bytes());
    }
}

TEST_F(Connection, EnterBodyCarriesThePlayerInRoomsWithB6)
{
    // This option makes EnterGame() append the own player's record of 136 bytes to the usual 108,
    // which gives the 244 checked below.
    app.Room().optionsB = kRoomB_LeaveGame;
    app.Launch().lookerOn = 1;
    PlayerSlot& own = app.Seats()[1];
    own.score = 321;
    own.portraitId = 12;
    std::string text;
    link.EnterGame(text);
    // Has to hold before the record is cut out from byte 108 on.
    ASSERT_EQ(link.Last().body.size(), 244u);
    RecordImage player(136);
    // Offsets within the player record: status 9, table 3, chair 1, portrait 12, the name at +36,
    // silver 5000 and score 321. EnterReplies uses the same place for the name when a table status
    // comes in.
    player.Int(0, kOwnId).Int(4, 9).Int(12, 3).Int(16, 1).Int(24, 12).Text(36, "own").Int(84, 5000).Int(92, 321);
    EXPECT_EQ(std::vector<unsigned char>(link.Last().body.begin() + 108, link.Last().body.end()), player.Bytes());
    EXPECT_EQ(link.Last().body[56], 1); // the looker-on flag
}

TEST_F(Connection, BuildersRefusedBeforeSending)
{
    std::string text = "keep";
    unsigned char out32[32];
    int out = 5;
    // The own seat stays empty for the whole test, so the later calls run without an own slot too.
    app.Seats()[1] = PlayerSlot{}; // no own slot
    EXPECT_EQ(link.EnterGame(text), 0);
    EXPECT_EQ(text, Gbk(u8"对象不存在。"));
    app.Launch().lookerOn = 1;
    EXPECT_EQ(link.ChangeTable(text), 0);
    EXPECT_EQ(link.OpenSafeBox(text, out32), 0);
    EXPECT_EQ(link.ClaimRelief(text, 1, 0, &out), 0);
    EXPECT_EQ(link.RequestRandomTable(text), 0);
    app.Launch().lookerOn = 0;
    // The looker-on flag is back at 0, so a watcher is no longer the reason for this refusal.
    EXPECT_EQ(link.RequestRandomTable(text), 0);        // no random tables in this room
    EXPECT_EQ(link.ClaimReliefEx(text, 1, 2, &out), 0); // kind 2
    EXPECT_EQ(link.RequestSilverReward(text, -1), 0);
    EXPECT_EQ(link.SaveToSafeBox(text, &out, &out), 0); // safe box not allowed here
    EXPECT_EQ(link.TakeFromSafeBox(text, 1, 1), 0);
    // Nothing was cleared in between, so this one check covers every call of the test: a refusal
    // must come before the transport is touched.
    EXPECT_TRUE(link.requests.empty());
}

// ---------------------------------------------------------------------------------------------------- replies

TEST_F(Connection, ReplyHandling)
{
    // With these options set the builders get as far as sending. Otherwise they would refuse
    // beforehand and the scripted replies would never be read.
    app.Room().optionsA = kRoomA_Silver;
    app.Room().optionsB = kRoomB_SafeBox | kRoomB_RandomTable | kRoomB_TableSwitch;
    const std::string title = Gbk(u8"象棋一区");
    unsigned char out32[32];
    unsigned char out24[24];
    unsigned char out124[124];
    // These live outside the loop and keep what a row wrote into them, so `amount` is 700 after
    // the row with 60092. No row checks them.
    int amount = 250, code = 0, out = 0;
    using Call = std::function<int(std::string&)>;
    const Call leaveGame = [&](std::string& t) { return link.LeaveGame(t, kOwnId, 1); };
    const Call silver = [&](std::string& t) { return link.RequestSilverReward(t, 10); };
    const Call save = [&](std::string& t) { return link.SaveToSafeBox(t, &amount, &code); };
    const Call take = [&](std::string& t) { return link.TakeFromSafeBox(t, 100, 7); };
    const Call open = [&](std::string& t) { return link.OpenSafeBox(t, out32); };
    const Call query = [&](std::string& t) { return link.QuerySafeBox(t, out24, &code); };
    const Call enter = [&](std::string& t) { return link.EnterGame(t); };
    const Call change = [&](std::string& t) { return link.ChangeTable(t); };
    const Call version = [&](std::string& t) { return link.CheckVersion(t, nullptr, nullptr); };
    const Call relief = [&](std::string& t) { return link.ClaimRelief(t, 1, 0, &out); };
    const Call reliefConfig = [&](std::string& t) { return link.GetReliefConfig(t, 1, out124); };
    auto words = [](std::initializer_list<std::int32_t> w) { return Words(w); };
    // Two 64-bit numbers, lowest byte first, as the monthly limit sends them. Values such as
    // 8000000000 don't fit into 32 bits, so a reader that took only a word would show the wrong
    // sum.
    auto int64s = [](long long a, long long b) {
        std::vector<unsigned char> v(16);
        for (int i = 0; i < 8; ++i) {
            v[static_cast<std::size_t>(i)] = static_cast<unsigned char>(static_cast<unsigned long long>(a) >> (8 * i));
            v[static_cast<std::size_t>(8 + i)] =
                static_cast<unsigned char>(static_cast<unsigned long long>(b) >> (8 * i));
        }
        return v;
    };
    // The result has a different sense per builder. LeaveGame() returns 1 when the player has to
    // stay and 0 when he may go, so both a plain 10 and a time-out give 0. EnterGame() treats 10
    // as a failure. Limits in the texts are computed from the reply: 1000 and 300 allow 700, a
    // daily 800 of 1000 leaves 200, and a monthly 5000000000 of 8000000000 leaves 3000000000. Data
    // that is absent or too short reads as 0 and never stops the text from being built.
    const struct {
        const char* name;
        Call call;
        ScriptedReply reply;
        int result;
        std::string text; // the text starts as "keep"
    } cases[] = {
        {"enter refused while the result is settled", enter, Answer(210087), 0,
         Gbk(u8"进入游戏失败，请等待本局结果提交。")},
        {"enter answered 10 is no entry", enter, Answer(10), 0, "keep"},
        {"enter with a request text", enter, Answer(210008), 0, Gbk(u8"用户认证失败。")},
        {"enter timed out", enter, NoReply(), 0, Gbk(u8"请求处理超时。")},
        {"version, no data", version, Answer(10), 0, Gbk(u8"服务器繁忙，请稍候再试。")},
        {"version, short data", version, Answer(10, words({6})), 0, Gbk(u8"服务器繁忙，请稍候再试。")},
        {"version, server text replaced", version, Answer(60031, TextBytes("x")), 0, Gbk(u8"服务器繁忙，请稍候再试。")},
        {"version equal", version, Answer(10, Words({6, 1}, 28)), 1, "keep"},
        {"version 6.2", version, Answer(10, Words({6, 2}, 28)), 0, Gbk(u8"您的游戏程序需要更新。")},
        {"version 6.0", version, Answer(10, Words({6, 0}, 28)), 0, Gbk(u8"服务正在更新中，请稍候再试。")},
        {"version 7.0", version, Answer(10, Words({7, 0}, 28)), 0,
         Gbk(u8"您的游戏程序太旧了,必须下载新的程序才能玩游戏。")},
        {"version 5.9", version, Answer(10, Words({5, 9}, 28)), 0, Gbk(u8"服务正在更新中，请稍候再试。")},
        {"leave game 210085 with 30", leaveGame, Answer(210085, words({30})), 1,
         Gbk(u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 30 秒钟才能离开。")},
        {"leave game 210085 without data", leaveGame, Answer(210085), 1,
         Gbk(u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 0 秒钟才能离开。")},
        {"leave game 210086", leaveGame, Answer(210086), 1,
         Gbk(u8"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)")},
        {"leave game 210087", leaveGame, Answer(210087), 1, Gbk(u8"离开游戏失败，请等待本局结果提交。")},
        {"leave game 10 went through", leaveGame, Answer(10), 0, ""},
        {"leave game timed out counts as left", leaveGame, NoReply(), 0, Gbk(u8"请求处理超时。")},
        {"change table 10", change, Answer(10), 1, ""},
        {"change table too often", change, Answer(210092), 0,
         Gbk(u8" <z=lk系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n")},
        {"silver reward 10", silver, Answer(10), 1, ""},
        {"silver reward 10100", silver, Answer(10100), 0, Gbk(u8"请求处理失败。")},
        {"silver reward above the limit", silver, Answer(211425, words({9000})), 0,
         Gbk(u8"高于房间最高银子限制【9000两】。")},
        {"silver reward above the limit, no data", silver, Answer(211425), 0, Gbk(u8"高于房间最高银子限制【0两】。")},
        {"silver reward forbidden here", silver, Answer(60042), 0,
         Gbk(u8"系统禁止在【") + title + Gbk(u8"】里存放银子。")},
        {"silver reward text", silver, Answer(60021), 0, Gbk(u8"密码太简单，容易被盗号，请换一个密码。")},
        {"silver reward texts have no 10", silver, Answer(12), 0, ""},
        {"save 10", save, Answer(10), 1, ""},
        {"save too much", save, Answer(60005), 0, Gbk(u8"您的划帐数额超过现在拥有的金额。")},
        {"save while playing", save, Answer(211422), 0, Gbk(u8"正在玩的游戏不能划帐。")},
        {"save when ready", save, Answer(211421), 0, Gbk(u8"已经准备的游戏不能划帐。")},
        {"save below the limit", save, Answer(211424, words({100})), 0, Gbk(u8"低于房间最低银子限制【100两】。")},
        {"save after games", save, Answer(60070, words({5})), 0,
         Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。")},
        {"save after minutes", save, Answer(60071, words({20})), 0,
         Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 20 分钟才能转出。")},
        {"save only part", save, Answer(60092, words({1000, 300})), 0,
         Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出700两。(至少保留300两)")},
        {"save forbidden here", save, Answer(60042), 0, Gbk(u8"系统禁止在【") + title + Gbk(u8"】里存放银子。")},
        {"save: safe-box text", save, Answer(60087), 0, Gbk(u8"服务器繁忙！")},
        {"save: safe-box failure otherwise", save, Answer(4), 0, Gbk(u8"操作失败！")},
        {"take 10", take, Answer(10), 1, Gbk(u8"银子已经成功划入您指定的游戏。")},
        {"take too much", take, Answer(60005), 0, Gbk(u8"您的保险箱里的银子不够。")},
        {"take wrong answer", take, Answer(1011), 0, Gbk(u8"保护密码计算结果错误。")},
        {"take while playing", take, Answer(211422), 0, Gbk(u8"正在玩的游戏不能划帐。")},
        {"take when ready", take, Answer(211421), 0, Gbk(u8"已经准备的游戏不能划帐。")},
        {"take above the limit", take, Answer(211425, words({800})), 0, Gbk(u8"高于房间最高银子限制【800两】。")},
        {"take blocked", take, Answer(60029), 0,
         Gbk(u8"由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。")},
        {"take daily 800 of 1000", take, Answer(60086, words({800, 1000})), 0,
         Gbk(u8"系统限定每日划入【") + title + Gbk(u8"】不能超过1000两，\r\n今天您最多还可以划入200两。")},
        {"take daily 1000 of 1000", take, Answer(60086, words({1000, 1000})), 0,
         Gbk(u8"系统限定每日划入【") + title + Gbk(u8"】不能超过1000两，\r\n今天您已经超限，到明天才能划银。")},
        {"take monthly", take, Answer(60095, int64s(5000000000LL, 8000000000LL)), 0,
         Gbk(u8"系统限定每月划入游戏总额不能超过8000000000两，\r\n本月您最多还可以划入3000000000两。")},
        {"take monthly over", take, Answer(60095, int64s(9, 9)), 0,
         Gbk(u8"系统限定每月划入游戏不能超过9两，\r\n本月您已经超限，到下个月才能划银。")},
        {"take monthly, short data reads 0", take, Answer(60095, words({5})), 0,
         Gbk(u8"系统限定每月划入游戏不能超过0两，\r\n本月您已经超限，到下个月才能划银。")},
        {"take: safe-box text", take, Answer(60101), 0, Gbk(u8"帐户已被禁用，请与管理员联系。")},
        {"open 10 with data", open, Answer(10, words({1, 2})), 1, Gbk(u8"保险箱打开失败。")},
        {"open 10 without data", open, Answer(10), 0, Gbk(u8"操作失败！")},
        {"open: safe-box text", open, Answer(60040), 0, Gbk(u8"对不起，此房间已关闭，请到别的房间。")},
        {"open timed out", open, NoReply(), 0, Gbk(u8"请求处理超时。")},
        {"query 10 with data", query, Answer(10, words({3})), 1, ""},
        {"query: safe-box text", query, Answer(60017), 0, Gbk(u8"该功能暂不支持。")},
        {"relief 10", relief, Answer(10, words({88})), 1, ""},
        {"relief refused", relief, Answer(1000), 0, Gbk(u8"对象不存在。")},
        {"relief configuration 10", reliefConfig, Answer(10, words({1})), 1, ""},
        {"relief configuration 10 without data", reliefConfig, Answer(10), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops a reply that a row may not have used, so that it can't answer the next one.
        link.replies.clear();
        link.Script(c.reply);
        // "keep" separates two outcomes: where a row expects it, the builder left the text alone;
        // where a row expects an empty text, the builder cleared it.
        std::string text = "keep";
        EXPECT_EQ(c.call(text), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Connection, RepliesReachTheirRecords)
{
    app.Room().optionsA = kRoomA_Silver;
    app.Room().optionsB = kRoomB_SafeBox;
    std::string text;
    // Not reset between the two calls below, which is what the second one relies on.
    int major = 0, minor = 0;
    link.Script(Answer(10, Words({6, 2}, 28)));
    link.CheckVersion(text, &major, &minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 2);
    link.Script(Answer(10, Words({7, 5}, 28)));
    link.CheckVersion(text, &major, &minor);
    EXPECT_EQ(major, 7);
    // The answer 7.5 differs in the major number, so only that is written; the 2 is still there
    // from the answer 6.2.
    EXPECT_EQ(minor, 2);

    // Out-records take what the reply holds and zero the rest.
    unsigned char out32[32];
    // A filler that is neither 0 nor part of the reply, so the zeros expected behind the three
    // bytes must have been written by the call.
    std::memset(out32, 0xEE, sizeof out32);
    link.Script(Answer(10, {1, 2, 3}));
    EXPECT_EQ(link.OpenSafeBox(text, out32), 1);
    std::vector<unsigned char> expected(32, 0);
    expected[0] = 1, expected[1] = 2, expected[2] = 3;
    EXPECT_EQ(std::vector<unsigned char>(out32, out32 + 32), expected);
    unsigned char out24[24];
    // 100 bytes for a record of 24: the copy has to stop at the size of the record, or it would
    // write past the caller's array.
    std::vector<unsigned char> big(100, 7);
    int code = 5;
    link.Script(Answer(10, big));
    EXPECT_EQ(link.QuerySafeBox(text, out24, &code), 1);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(std::vector<unsigned char>(out24, out24 + 24), std::vector<unsigned char>(24, 7));
    link.Script(NoReply());
    EXPECT_EQ(link.QuerySafeBox(text, out24, &code), 0);
    EXPECT_EQ(code, 1030);
    link.Script(SendFailure()); // no reply code comes back: the caller's value is 0, not what it held
    EXPECT_EQ(link.QuerySafeBox(text, out24, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, Gbk(u8"请求发送失败。"));

    int amount = 900;
    link.Script(Answer(60092, Words({1000, 300})));
    link.SaveToSafeBox(text, &amount, &code);
    // The sum that may be moved, 1000 - 300 = 700, replaces the 900 asked for, so the caller can
    // offer it. The result code comes out beside it.
    EXPECT_EQ(amount, 700);
    EXPECT_EQ(code, 60092);

    int out = 9;
    link.Script(Answer(10, Words({88})));
    EXPECT_EQ(link.ClaimReliefEx(text, 1, 1, &out), 1);
    EXPECT_EQ(out, 88);
    link.Script(Answer(10));
    EXPECT_EQ(link.ClaimRelief(text, 1, 1, &out), 1);
    EXPECT_EQ(out, 0); // a word past the data
    // A refused claim hands out 0 and ignores the data: the 77 must not reach the caller.
    link.Script(Answer(1000, Words({77})));
    EXPECT_EQ(link.ClaimRelief(text, 1, 1, &out), 0);
    EXPECT_EQ(out, 0);

    // The table data: at most the game state's size, zeros behind a short reply.
    app.state.fill(0xAA);
    // 600 bytes against a state of 572: the last 28 must be dropped, as the application's buffer
    // ends there.
    link.Script(Answer(10, std::vector<unsigned char>(600, 5)));
    EXPECT_EQ(link.RequestTableData(), 1);
    EXPECT_EQ(std::vector<unsigned char>(app.state.begin(), app.state.end()), std::vector<unsigned char>(572, 5));
    link.Script(Answer(10, {4, 4}));
    EXPECT_EQ(link.RequestTableData(), 1);
    EXPECT_EQ(app.state[1], 4);
    // This byte was 5 from the reply before, so a 0 shows that the rest of the state is wiped and
    // no old data stays behind a short reply.
    EXPECT_EQ(app.state[2], 0);
    // Any data counts only with code 10; with 11 the request has failed even though bytes came
    // along.
    link.Script(Answer(11, {4, 4}));
    EXPECT_EQ(link.RequestTableData(), 0);
}

TEST_F(Connection, EnterReplies)
{
    std::string text;
    // 200500 without data: no table data, not resuming.
    app.SetResumingGame(1);
    link.Script(Answer(200500));
    EXPECT_EQ(link.EnterGame(text), 1);
    EXPECT_EQ(app.IsResumingGame(), 0);
    EXPECT_TRUE(link.tableInfo.empty());
    // Entering the game starts the count of idle seconds.
    EXPECT_EQ(ui.idleInits, 1);
    // With data: a seated player resumes, a watcher does not; the data goes on whole.
    link.Script(Answer(200500, {1, 2, 3, 4, 5}));
    EXPECT_EQ(link.EnterGame(text), 1);
    EXPECT_EQ(app.IsResumingGame(), 1);
    ASSERT_EQ(link.tableInfo.size(), 1u);
    EXPECT_EQ(link.tableInfo[0], (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    app.Launch().lookerOn = 1;
    link.Script(Answer(200500, {1}));
    EXPECT_EQ(link.EnterGame(text), 1);
    EXPECT_EQ(app.IsResumingGame(), 0);
    // The watcher's data is passed on as well; being a watcher only keeps the resuming flag at 0.
    EXPECT_EQ(link.tableInfo.size(), 2u);
    // 200510: the table status goes to the application (a player record and the start of the game state).
    app.Launch().lookerOn = 0;
    // A header of 60 bytes, one player record of 136 and the first 8 bytes of the game state. The
    // name therefore stands at 60 + 36 and the state starts at 60 + 136 = 196.
    RecordImage status(60 + 136 + 8);
    status.Int(8, 1).Int(60, kOtherId).Int(60 + 16, 0).Text(60 + 36, "newname").Int(60 + 136, 0x1234);
    link.Script(Answer(200510, status.Bytes()));
    EXPECT_EQ(link.EnterGame(text), 1);
    EXPECT_EQ(app.GetSeatPlayerName(0), "newname");
    // The word 0x1234 is stored lowest byte first, so the state begins with 0x34.
    EXPECT_EQ(app.state[0], 0x34);
}

TEST_F(Connection, QueryGameRunningAndIdleTimer)
{
    // 210030 is the code for a running game; its first data word becomes the room's flags.
    link.Script(Answer(210030, Words({0x4000})));
    EXPECT_EQ(link.QueryGameRunning(), 1);
    EXPECT_EQ(app.GetRoomFlagsA(), 0x4000);
    link.Script(Answer(10, {1, 2})); // too short for a word: the bits stay
    EXPECT_EQ(link.QueryGameRunning(), 0);
    EXPECT_EQ(app.GetRoomFlagsA(), 0x4000);
    link.SetConnected(false);
    EXPECT_EQ(link.QueryGameRunning(), 0);
    link.SetConnected(true);

    std::string text;
    app.Room().optionsB = kRoomB_RandomTable | kRoomB_TableSwitch;
    // Both builders treat these replies alike, so they go through the same steps: 10 succeeds and
    // stops the idle timer, 210090 asks for the too-low prompt and 210091 for the too-high one.
    const struct {
        std::function<int()> call;
    } starts[] = {{[&] { return link.RequestStartChecked(text); }}, {[&] { return link.RequestRandomTable(text); }}};
    for (const auto& s : starts) {
        link.Script(Answer(10));
        EXPECT_EQ(s.call(), 1);
        link.Script(Answer(210090, {1, 2, 3}));
        EXPECT_EQ(s.call(), 0);
        link.Script(Answer(210091));
        EXPECT_EQ(s.call(), 0);
    }
    // One stop for each of the two successful starts; the refused ones leave the timer running.
    EXPECT_EQ(ui.idleStops, 2);
    ASSERT_EQ(app.prompts.size(), 4u);
    // The first builder's prompts: too low with the reply's 3 bytes, then too high without data,
    // which is passed on with length 0.
    EXPECT_EQ(app.prompts[0], (std::pair<bool, std::size_t>{true, 3}));
    EXPECT_EQ(app.prompts[1], (std::pair<bool, std::size_t>{false, 0}));

    link.Script(Answer(210092));
    link.ChangeTable(text);
    // The refusal for changing tables too often is also written into the chat, besides the text
    // handed back to the caller.
    ASSERT_EQ(ui.chat.size(), 1u);
    EXPECT_EQ(ui.chat[0], Gbk(u8" <z=lk系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"));
}

TEST_F(Connection, ActivityConfiguration)
{
    // Builds the reply record: the switch at +0, the number of entries at +4, the indices from +8
    // and the text from +48. That leaves 40 bytes, or ten indices. A smaller size cuts the record
    // short.
    auto config = [](std::int32_t enabled, std::int32_t count, std::vector<std::int32_t> indices,
                     const std::string& text, std::size_t size = 1104) {
        RecordImage image(size);
        image.Int(0, enabled).Int(4, count);
        for (std::size_t i = 0; i < indices.size(); ++i)
            image.Int(8 + 4 * i, indices[i]);
        image.Text(48, text);
        return image.Bytes();
    };
    // Entries and text pieces are paired by position before the index is checked. The skipped 7
    // and -1 use up "x" and "q", so index 2 gets the fifth piece, "9x!u".
    link.Script(Answer(10, config(1, 5, {0, 6, 7, -1, 2}, "300x200!http://a/|!http://b/|x|q|9x!u")));
    EXPECT_EQ(link.LoadActivityConfig(), 1);
    // A reference, so the results of the later loads show through it.
    ActivityData& a = app.Activity();
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(a.indices, (std::vector<int>{0, 6, 2})); // 7 (with seven keys) and -1 are skipped
    EXPECT_EQ(a.pages[0].width, 300);
    EXPECT_EQ(a.pages[0].height, 200);
    EXPECT_EQ(a.pages[0].address, "http://a/");
    // Nothing stands before the exclamation mark in this piece, so the size is 0 and the address
    // is still taken.
    EXPECT_EQ(a.pages[6].width, 0);
    EXPECT_EQ(a.pages[6].address, "http://b/");
    EXPECT_EQ(a.pages[2].width, 9);
    EXPECT_EQ(a.pages[2].height, 0);
    EXPECT_EQ(a.pages[2].address, "u");

    // More entries than the record holds, fewer pieces than entries, an unterminated text, a short reply.
    RecordImage noNul(1104);
    // The count of 50 exceeds the ten indices that fit before the text, and the text fills its
    // 1056 bytes without an end mark, so both readings must stop at the record's borders. The text
    // has no exclamation mark either, which leaves the address of index 1 empty.
    noNul.Int(0, 0).Int(4, 50).Int(8, 1).Int(12, 3).Fill(48, 1056, 'z');
    link.Script(Answer(10, noNul.Bytes()));
    EXPECT_EQ(link.LoadActivityConfig(), 1);
    EXPECT_EQ(a.enabled, 0);
    EXPECT_EQ(a.pages[1].address, "");
    EXPECT_EQ(a.pages[3].address, ""); // no piece for the second entry
    // Indices pile up from one load to the next, so the check below compares against the number
    // before the load and not against a fixed one.
    const std::size_t before = a.indices.size();
    // The reply ends after 12 bytes: index 4 at +8 is complete, while the second would start at
    // +12 and is passed over.
    link.Script(Answer(10, config(1, 2, {4}, "", 12))); // the second index is not in the reply
    EXPECT_EQ(link.LoadActivityConfig(), 1);
    EXPECT_EQ(a.indices.size(), before + 1);
    EXPECT_EQ(a.indices.back(), 4);
    link.Script(Answer(10));
    EXPECT_EQ(link.LoadActivityConfig(), 0);
}

TEST_F(Connection, LinkDownFailsEveryBuilder)
{
    link.SetConnected(false);
    std::string text = "keep";
    EXPECT_EQ(link.LeaveTable(kOwnId, 1), 0);
    EXPECT_EQ(link.SendChatToAll("x"), 0);
    EXPECT_EQ(link.CallPlayer(kOtherId), 0);
    EXPECT_EQ(link.ReportLatency(), 0);
    EXPECT_EQ(link.DrawLottery(), 1); // the lottery builders report 1 whatever happens
    // Here 0 is also what LeaveGame() returns after a successful leave, so a player whose link is
    // down isn't held back; only the text tells the two apart.
    EXPECT_EQ(link.LeaveGame(text, kOwnId, 1), 0);
    EXPECT_EQ(text, Gbk(u8"与服务器连接断开。"));
    // The builders notice the missing link themselves, so the transport is never asked to send.
    EXPECT_TRUE(link.requests.empty());
}

} // namespace
