// The table's model: panels of both chairs, the clocks with their ranked rules, the digits the clocks show, the
// marks, the waiting strip and where a full figure is shown from.
#include "game/ChessTableModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ClockDigits Digits(std::initializer_list<ClockDigit> cells)
{
    ClockDigits d;
    for (const ClockDigit& c : cells)
        d.cells[d.count++] = c;
    return d;
}

} // namespace

TEST(ChessTableModel, PanelsTakeBothChairs)
{
    struct Case {
        int ownChair;
        int otherChair;
        int otherRed;
        int ownRed;
    };
    for (const Case c : {Case{0, 1, 0, 1}, Case{1, 0, 1, 0}, Case{5, 0, 1, 0}}) {
        ChessTableModel m;
        m.Panel(1).readyMark = 1;
        m.InitPanels(c.ownChair);
        EXPECT_EQ(m.Panel(1).chair, c.ownChair);
        EXPECT_EQ(m.Panel(0).chair, c.otherChair);
        EXPECT_EQ(m.Panel(0).isRed, c.otherRed);
        EXPECT_EQ(m.Panel(1).isRed, c.ownRed);
        EXPECT_EQ(m.Panel(1).readyMark, 0);
        EXPECT_EQ(m.SideOfChair(c.ownChair), 1);
        EXPECT_EQ(m.SideOfChair(c.otherChair), 0);
    }
    ChessTableModel m;
    m.InitPanels(1);
    EXPECT_EQ(m.SideOfChair(3), -1);
}

TEST(ChessTableModel, TotalShowsMinutesAndSecondsWithinTheHour)
{
    struct Case {
        int seconds;
        ClockDigits digits;
    };
    const std::vector<Case> cases = {
        {0, Digits({{0, 0}, {15, 0}, {41, 0}, {55, 0}})},
        {59, Digits({{0, 0}, {15, 0}, {41, 5}, {55, 9}})},
        {600, Digits({{0, 1}, {15, 0}, {41, 0}, {55, 0}})},
        {3599, Digits({{0, 5}, {15, 9}, {41, 5}, {55, 9}})},
        {3600, Digits({{0, 0}, {15, 0}, {41, 0}, {55, 0}})},
        {3661, Digits({{0, 0}, {15, 1}, {41, 0}, {55, 1}})},
        // 100 hours and more: still only the minutes and seconds, never the hours' digits.
        {360000 + 754, Digits({{0, 1}, {15, 2}, {41, 3}, {55, 4}})},
        {-5, Digits({{0, 0}, {15, 0}, {41, 0}, {55, 0}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChessTableModel::TotalDigits(c.seconds), c.digits) << c.seconds;
}

TEST(ChessTableModel, CountdownIsCentredInOneTwoOrThreeDigits)
{
    struct Case {
        int seconds;
        ClockDigits digits;
    };
    const std::vector<Case> cases = {
        {0, Digits({{27, 0}})},
        {9, Digits({{27, 9}})},
        {10, Digits({{19, 1}, {34, 0}})},
        {99, Digits({{19, 9}, {34, 9}})},
        {100, Digits({{12, 1}, {27, 0}, {42, 0}})},
        {999, Digits({{12, 9}, {27, 9}, {42, 9}})},
        {1000, Digits({{12, 9}, {27, 9}, {42, 9}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChessTableModel::CountdownDigits(c.seconds), c.digits) << c.seconds;
}

TEST(ChessTableModel, RoomWithoutCountdownShowsNone)
{
    ChessTableModel m;
    m.SetRoomFlags(0x10, 0);
    m.InitPanels(0);
    m.StartClocks(600, 30);
    EXPECT_EQ(m.CountdownClockDigits(1).count, 0);
    EXPECT_EQ(m.TotalClockDigits(1).count, 4);
    m.SetRoomFlags(0, 0);
    EXPECT_EQ(m.CountdownClockDigits(1), Digits({{19, 3}, {34, 0}}));
}

TEST(ChessTableModel, ClockRunsTotalThenCountdown)
{
    ChessTableModel m;
    m.InitPanels(0);
    m.StartClocks(2, 3);
    EXPECT_EQ(m.Panel(1).capSeconds, 120);
    bool begins = true;
    m.TickClock(1, begins);
    EXPECT_FALSE(begins);
    EXPECT_EQ(m.Panel(1).totalSeconds, 1);
    m.TickClock(1, begins);
    EXPECT_TRUE(begins) << "the total reached 0 with a countdown left";
    EXPECT_EQ(m.Panel(1).totalSeconds, 0);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 3);
    m.TickClock(1, begins, true);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 3) << "held while the own request waits";
    for (int i = 0; i < 5; ++i)
        m.TickClock(1, begins);
    EXPECT_FALSE(begins);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 0);
    EXPECT_EQ(m.Panel(1).capSeconds, 112);
    EXPECT_EQ(m.GetTimeLeft(1), 0);
    EXPECT_EQ(m.Panel(0).totalSeconds, 2) << "the other side's clock stood";
}

TEST(ChessTableModel, TimeLeftIsBoundByTheMoveCap)
{
    ChessTableModel m;
    m.InitPanels(0);
    m.StartClocks(600, 30);
    EXPECT_EQ(m.GetTimeLeft(0), 120);
    m.SetTotal(0, 50);
    EXPECT_EQ(m.GetTimeLeft(0), 80);
    m.SetCap(0, 7);
    EXPECT_EQ(m.GetTimeLeft(0), 7);
    m.SetCap(0, -3);
    EXPECT_EQ(m.Panel(0).capSeconds, 0);
}

TEST(ChessTableModel, RankedCountdownIsSetWhereItIsAssignedAndStands)
{
    ChessTableModel m;
    m.SetRoomFlags(0, 0x20000000);
    m.InitPanels(1);
    EXPECT_EQ(m.Panel(0).countdownSeconds, 15) << "before any game";
    m.StartClocks(2, 60);
    EXPECT_EQ(m.Panel(0).countdownSeconds, 15);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 15);
    m.ResetMoveClocks(45);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 15);
    EXPECT_EQ(m.GetTimeLeft(1), 2) << "the countdown does not extend a ranked move";
    bool begins = false;
    m.TickClock(1, begins);
    m.TickClock(1, begins);
    EXPECT_TRUE(begins);
    m.TickClock(1, begins);
    EXPECT_EQ(m.Panel(1).countdownSeconds, 15);
    EXPECT_EQ(m.GetTimeLeft(1), 0);
    // Reading what the clock shows changes nothing.
    const ChessTableModel before = m;
    EXPECT_EQ(m.CountdownClockDigits(1), Digits({{19, 1}, {34, 5}}));
    EXPECT_EQ(m.Panel(1).countdownSeconds, before.Panel(1).countdownSeconds);
    // A room that turns out ranked puts its countdowns at 15 at once.
    ChessTableModel late;
    late.InitPanels(0);
    late.StartClocks(600, 60);
    late.SetRoomFlags(0, 0x20000000);
    EXPECT_EQ(late.Panel(0).countdownSeconds, 15);
}

TEST(ChessTableModel, MarksOfBothSides)
{
    ChessTableModel m;
    m.InitPanels(0);
    m.SetReadyMark(1, 1);
    m.SetReadyMark(0, 2);
    m.SetReadyMark(2, 1);
    m.SetReadyMark(-1, 1);
    EXPECT_EQ(m.Panel(1).readyMark, 1);
    EXPECT_EQ(m.Panel(0).readyMark, 2);
    m.ClearReadyMarks();
    EXPECT_EQ(m.Panel(0).readyMark + m.Panel(1).readyMark, 0);
    m.SetSettingMark(0, 1);
    EXPECT_EQ(m.Panel(0).settingMark, 1);
    m.ClearSettingMarks();
    EXPECT_EQ(m.Panel(0).settingMark, 0);

    EXPECT_EQ(m.TurnMarkCell(1), -1);
    m.ShowTurnMark(1, 1);
    m.ShowTurnMark(0, 1);
    EXPECT_EQ(m.TurnMarkCell(1), 0) << "own side plays Red";
    EXPECT_EQ(m.TurnMarkCell(0), 32);
}

TEST(ChessTableModel, SideToMoveFollowsTheMovesOnTheBoard)
{
    ChessTableModel m;
    m.InitPanels(1); // own side Black
    EXPECT_EQ(m.GetSideToMove(), 0);
    m.Board.MoveList.resize(1);
    EXPECT_EQ(m.GetSideToMove(), 1);
    m.InitPanels(0);
    EXPECT_EQ(m.GetSideToMove(), 0);
}

TEST(ChessTableModel, LongNamesAndEmptySeats)
{
    ChessTableModel m;
    EXPECT_EQ(m.Player(0).userId, 0);
    PanelPlayer p;
    p.userId = 7;
    p.name = "abcdefghijklmn"; // 14 bytes
    m.SetPlayer(1, p);
    EXPECT_FALSE(m.HasLongName(1));
    p.name += "o";
    m.SetPlayer(0, p);
    EXPECT_TRUE(m.HasLongName(0));
}

TEST(ChessTableModel, WaitingStripRevealsItsDotsInTurn)
{
    ChessTableModel m;
    EXPECT_FALSE(m.IsWaitingShown(false));
    m.SetWaiting(true);
    std::vector<int> widths;
    for (int i = 0; i < 5; ++i) {
        widths.push_back(m.WaitingVisibleWidth());
        m.AdvanceWaitingFrame();
    }
    EXPECT_EQ(widths, (std::vector<int>{245, 255, 265, 275, 245}));
    EXPECT_TRUE(m.IsWaitingShown(false));
    EXPECT_FALSE(m.IsWaitingShown(true)) << "not while a game clock runs";
    m.SetWaiting(true);
    EXPECT_EQ(m.GetWaitingFrame(), 0);
    m.SetWaiting(false);
    EXPECT_FALSE(m.IsWaitingShown(false));
}

TEST(ChessTableModel, FigureIsCentredInThePortraitOrShownFromItsTop)
{
    struct Case {
        int first;
        int last;
        int offset;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},      // no figure pixel
        {30, 30, 0},    // one row only
        {40, 20, 0},    // no range
        {1, 270, 0},    // fills the picture: from its top
        {11, 200, 10},  // taller than 120 rows: from its top
        {11, 130, 10},  // exactly 120 rows
        {101, 160, 70}, // 60 rows: 30 above and below
        {5, 44, 0},     // 40 rows near the top: would start above the picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChessTableModel::PortraitOffset(c.first, c.last), c.offset) << c.first << "-" << c.last;
}
