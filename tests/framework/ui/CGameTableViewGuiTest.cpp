// The table view base: its idle countdown on the main window's timer 1005 (driven here by a frame whose timers
// run on a clock the test moves), its view timer on real Qt timers, the cursor of each mode, the size handling,
// and the platform service senders with their wait texts and the builders they call.
#include "framework/ui/CGameTableView.h"

#include "NotifyFakes.h"
#include "framework/RequestIds.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// A frame whose timers run on a clock the test moves: each expiry of timer 1005 shows the frame's idle notice
// (its "countdown notice" hook), as the real frame does.
class ClockFrame : public FakeFrame
{
public:
    explicit ClockFrame(CallLog& calls) : FakeFrame(calls) {}
    void SetTimer(int id, int ms, bool once) override
    {
        FakeFrame::SetTimer(id, ms, once);
        timers[id] = Timer{now + ms, ms, once};
    }
    void KillTimer(int id) override
    {
        FakeFrame::KillTimer(id);
        timers.erase(id);
    }
    // Moves the clock on, firing every timer that falls due on the way.
    void Advance(long long ms)
    {
        const long long end = now + ms;
        for (;;) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= end && (next == timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == timers.end())
                break;
            now = next->second.due;
            const int id = next->first;
            if (next->second.once)
                timers.erase(next);
            else
                next->second.due += next->second.interval;
            if (id == 1005)
                log.push_back("frame.OnIdleEnd");
        }
        now = end;
    }

    struct Timer {
        long long due;
        int interval;
        bool once;
    };
    long long now = 0;
    std::map<int, Timer> timers;
};

// The builders the senders call, answering as the test says.
class ScriptedConnection : public CGameConnection
{
public:
    ScriptedConnection(CGameApp& app, CallLog& calls) : CGameConnection(app), log(calls) {}
    int ChangeTable(std::string& text) override { return Answer("ChangeTable", text); }
    int RequestRandomTable(std::string& text) override { return Answer("RequestRandomTable", text); }
    int GetReliefConfig(std::string& text, int value, unsigned char (&out)[124]) override
    {
        std::memset(out, 0, sizeof out);
        return Answer("GetReliefConfig " + std::to_string(value), text);
    }
    int ClaimRelief(std::string& text, int value, int kind, int* out) override
    {
        *out = 300;
        return Answer("ClaimRelief " + std::to_string(value) + " " + std::to_string(kind), text);
    }
    int ClaimReliefEx(std::string& text, int value, int kind, int* out) override
    {
        *out = 400;
        return Answer("ClaimReliefEx " + std::to_string(value) + " " + std::to_string(kind), text);
    }
    int RequestSilverReward(std::string& text, int amount) override
    {
        return Answer("RequestSilverReward " + std::to_string(amount), text);
    }

    int result = 1;
    std::string text;

private:
    int Answer(const std::string& call, std::string& out)
    {
        log.push_back("conn." + call);
        out = text;
        return result;
    }
    CallLog& log;
};

class TableApp : public NotifyTestApp
{
public:
    explicit TableApp(CallLog& calls) : NotifyTestApp(calls), scripted(*this, calls) {}
    CGameConnection* GetConnection() override { return &scripted; }
    void OnReliefConfig(int success, const std::string& error) override
    {
        log.push_back("app.OnReliefConfig " + std::to_string(success) + " " + error);
    }
    void OnReliefClaimed(int success, const std::string& error, int amount) override
    {
        log.push_back("app.OnReliefClaimed " + std::to_string(success) + " " + error + " " + std::to_string(amount));
    }
    ScriptedConnection scripted;
};

class RecordingDialogs : public UserDialogs
{
public:
    explicit RecordingDialogs(CallLog& calls) : log(calls) { SetUserDialogs(this); }
    ~RecordingDialogs() override { SetUserDialogs(nullptr); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;
    int MessageBox(void* /*owner*/, const std::string& text, const std::string& caption, unsigned style) override
    {
        log.push_back("box " + text + " / " + caption + " / " + std::to_string(style));
        return IDOK;
    }
    bool GetSaveFileName(void*, const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&) override
    {
        return false;
    }
    CallLog& log;
};

class CountingView : public CGameTableView
{
public:
    using CGameTableView::CGameTableView;
    using CGameTableView::Timers;
    void OnTimer(int id) override { ticks[id]++; }
    std::map<int, int> ticks;
};

class TableView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.Room().optionsB = kRoomB_LeaveGame | kRoomB_TableSwitch;
        app.SetUiLink(&frame);
    }
    void TearDown() override { app.SetUiLink(nullptr); }

    CallLog log;
    TableApp app{log};
    ClockFrame frame{log};
    FakeWaitText wait{log};
    CountingView view{&app};
};

} // namespace

TEST_F(TableView, IdleCountdownEndsTheStayOnTheFrame)
{
    EXPECT_EQ(view.GetIdleSeconds(), 0);
    view.StartIdleTimer(); // 0 seconds: nothing to count
    EXPECT_TRUE(log.empty());
    view.InitIdleSeconds();
    EXPECT_EQ(view.GetIdleSeconds(), 120);

    // Started twice: one timer 1005 of 120 s, the second start replacing the first.
    view.StartIdleTimer();
    frame.Advance(30000);
    view.StartIdleTimer();
    EXPECT_EQ(log,
              (CallLog{"frame.SetTimer 1005 120000 once", "frame.KillTimer 1005", "frame.SetTimer 1005 120000 once"}));
    EXPECT_EQ(view.GetIdleTimerId(), 1005u);
    log.clear();
    frame.Advance(119999);
    EXPECT_TRUE(log.empty());
    frame.Advance(1);
    EXPECT_EQ(log, CallLog{"frame.OnIdleEnd"});
    frame.Advance(600000);
    EXPECT_EQ(log.size(), 1u); // once

    // The game's ready countdown of 60 s, stopped by a start before it ends.
    log.clear();
    view.SetIdleSeconds(60);
    view.StartIdleTimer();
    frame.Advance(59000);
    view.StopIdleTimer();
    frame.Advance(10000);
    EXPECT_EQ(log, (CallLog{"frame.KillTimer 1005", "frame.SetTimer 1005 60000 once", "frame.KillTimer 1005"}));
    EXPECT_EQ(view.GetIdleTimerId(), 0u);
    // Stopping again (no countdown runs) asks the frame for nothing.
    log.clear();
    view.StopIdleTimer();
    EXPECT_TRUE(log.empty());
}

TEST_F(TableView, OnlyRoomsWithBothBitsCountIdleTime)
{
    for (int bits : {0, kRoomB_LeaveGame, kRoomB_TableSwitch}) {
        app.Room().optionsB = bits | kRoomB_RandomTable;
        CountingView other(&app);
        other.InitIdleSeconds();
        EXPECT_EQ(other.GetIdleSeconds(), 0) << bits;
        other.SetIdleSeconds(60);
        other.StartIdleTimer();
        EXPECT_EQ(other.GetIdleTimerId(), 0u) << bits;
    }
    EXPECT_TRUE(log.empty());
    // Without a main window nothing counts either.
    app.Room().optionsB = kRoomB_LeaveGame | kRoomB_TableSwitch;
    app.SetUiLink(nullptr);
    view.SetIdleSeconds(60);
    view.StartIdleTimer();
    EXPECT_EQ(view.GetIdleTimerId(), 0u);
}

TEST_F(TableView, ViewTimerTicksEverySecondWhileItRuns)
{
    EXPECT_EQ(view.GetViewTimerId(), 0u);
    view.StartViewTimer();
    view.StartViewTimer(); // a restart, still one timer
    EXPECT_EQ(view.GetViewTimerId(), 1000u);
    EXPECT_EQ(view.Timers().Interval(CGameTableView::TIMER_VIEW), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.ticks[1000] >= 1; }, 3000));
    view.StopViewTimer();
    EXPECT_EQ(view.GetViewTimerId(), 0u);
    EXPECT_FALSE(view.Timers().IsRunning(CGameTableView::TIMER_VIEW));
    const int ticks = view.ticks[1000];
    QTest::qWait(1200);
    EXPECT_EQ(view.ticks[1000], ticks);
    view.StopViewTimer(); // stopping a stopped timer is harmless
}

TEST_F(TableView, CursorOfEachModeAndTheSizeBookkeeping)
{
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    view.SetCursorMode(CGameTableView::kCursorHand);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    view.SetCursorMode(CGameTableView::kCursorMove);
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
    view.SetCursorMode(3); // keeps what is shown
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(view.OnSetCursor(), 1);
    view.SetCursorMode(CGameTableView::kCursorArrow);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);

    EXPECT_EQ(view.OnSize(0, 640, 480), 1);
    EXPECT_EQ(view.OnSize(0, 640, 480), 0); // the same size lays out nothing
    EXPECT_EQ(view.OnSize(1, 0, 0), 0);     // nor does a minimised pane
    EXPECT_EQ(view.OnSize(0, 800, 480), 1);
}

TEST_F(TableView, SendersShowTheirWaitTextsAndHandOnTheResults)
{
    RecordingDialogs dialogs(log);
    app.scripted.text = Gbk(u8"今天已经领过了");
    app.scripted.result = 0;
    view.RequestReliefConfig(5);
    view.ClaimRelief(5, 1);
    view.ClaimReliefWithMachineId(6, 2);
    view.ClaimSilverReward(1000);
    const std::string config = Gbk(u8"正在获取低保配置，请稍等......");
    const std::string relief = Gbk(u8"正在领取低保，请稍等......");
    const std::string reward = Gbk(u8"正在领取银子奖励，请稍等......");
    const std::string told = Gbk(u8"今天已经领过了");
    EXPECT_EQ(log, (CallLog{"wait.show " + config, "conn.GetReliefConfig 5", "wait.hide",
                            "app.OnReliefConfig 0 " + told, "wait.show " + relief, "conn.ClaimRelief 5 1", "wait.hide",
                            "app.OnReliefClaimed 0 " + told + " 300", "wait.show " + relief, "conn.ClaimReliefEx 6 2",
                            "wait.hide", "app.OnReliefClaimed 0 " + told + " 400", "wait.show " + reward,
                            "conn.RequestSilverReward 1000", "wait.hide", "box " + told + " /  / 64"}));
    // A reward that came shows no box.
    log.clear();
    app.scripted.result = 1;
    view.ClaimSilverReward(1000);
    EXPECT_EQ(log, (CallLog{"wait.show " + reward, "conn.RequestSilverReward 1000", "wait.hide"}));
}

TEST_F(TableView, TableChangesFollowTheRoomsBits)
{
    // B6 and B7 without B1: changing tables is offered, and a change restarts the idle countdown.
    view.InitIdleSeconds();
    view.RequestRandomTable();
    view.RequestChangeTable();
    EXPECT_EQ(log, (CallLog{"conn.ChangeTable", "frame.SetTimer 1005 120000 once"}));
    log.clear();
    app.scripted.result = 0;
    view.RequestChangeTable(); // refused: no countdown restarts
    EXPECT_EQ(log, CallLog{"conn.ChangeTable"});
    // B1: a random table instead.
    log.clear();
    app.Room().optionsB |= kRoomB_RandomTable;
    view.RequestChangeTable();
    view.RequestRandomTable();
    EXPECT_EQ(log, CallLog{"conn.RequestRandomTable"});
}
