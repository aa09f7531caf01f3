#include "game/ChessTableModel.h"

#include <algorithm>
#include <utility>

namespace {

int NotNegative(int value)
{
    return std::max(value, 0);
}

} // namespace

void ChessTableModel::SetRoomFlags(std::int32_t optionsA, std::int32_t optionsB)
{
    m_optionsA = optionsA;
    m_optionsB = optionsB;
    if (IsRanked())
        m_panels[0].countdownSeconds = m_panels[1].countdownSeconds = kRankedCountdownSeconds;
}

void ChessTableModel::InitPanels(int ownChair)
{
    m_panels = {};
    PlayerPanel& other = m_panels[0];
    PlayerPanel& own = m_panels[1];
    own.chair = ownChair;
    other.chair = ownChair == 0 ? 1 : 0;
    other.isRed = other.chair == 0 ? 1 : 0;
    own.isRed = other.chair == 1 ? 1 : 0;
    if (IsRanked())
        other.countdownSeconds = own.countdownSeconds = kRankedCountdownSeconds;
}

int ChessTableModel::SideOfChair(int chair) const
{
    if (chair == m_panels[1].chair)
        return 1;
    if (chair == m_panels[0].chair)
        return 0;
    return -1;
}

void ChessTableModel::StartClocks(int totalSeconds, int countdownSeconds)
{
    for (int side = 0; side < 2; ++side) {
        SetTotal(side, totalSeconds);
        SetCountdown(side, countdownSeconds);
        SetCap(side, kMoveCapSeconds);
    }
}

void ChessTableModel::SetTotal(int side, int seconds)
{
    Panel(side).totalSeconds = NotNegative(seconds);
}

void ChessTableModel::SetCountdown(int side, int seconds)
{
    Panel(side).countdownSeconds = IsRanked() ? kRankedCountdownSeconds : NotNegative(seconds);
}

void ChessTableModel::SetCap(int side, int seconds)
{
    Panel(side).capSeconds = NotNegative(seconds);
}

void ChessTableModel::ResetMoveClocks(int countdownSeconds)
{
    for (int side = 0; side < 2; ++side) {
        SetCountdown(side, countdownSeconds);
        SetCap(side, kMoveCapSeconds);
    }
}

void ChessTableModel::TickClock(int side, bool& countdownBegins, bool countdownHeld)
{
    countdownBegins = false;
    PlayerPanel& p = Panel(side);
    p.capSeconds = NotNegative(p.capSeconds - 1);
    if (p.totalSeconds > 0) {
        --p.totalSeconds;
        countdownBegins = p.totalSeconds == 0 && p.countdownSeconds != 0;
    } else if (!countdownHeld && !IsRanked()) {
        p.countdownSeconds = NotNegative(p.countdownSeconds - 1);
    }
}

int ChessTableModel::GetTimeLeft(int side) const
{
    const PlayerPanel& p = Panel(side);
    const int moveTime = IsRanked() ? p.totalSeconds : p.totalSeconds + p.countdownSeconds;
    return std::min(p.capSeconds, moveTime);
}

ClockDigits ChessTableModel::TotalDigits(int seconds)
{
    // Minutes and seconds within the hour; the hours are not shown.
    const int s = NotNegative(seconds);
    const int minutes = s / 60 % 60;
    const int rest = s % 60;
    ClockDigits d;
    d.cells = {{{0, minutes / 10}, {15, minutes % 10}, {41, rest / 10}, {55, rest % 10}}};
    d.count = 4;
    return d;
}

ClockDigits ChessTableModel::CountdownDigits(int seconds)
{
    // Three places at most: a longer countdown shows 999.
    const int s = std::clamp(seconds, 0, 999);
    ClockDigits d;
    if (s >= 100) {
        d.cells = {{{12, s / 100}, {27, s / 10 % 10}, {42, s % 10}, {}}};
        d.count = 3;
    } else if (s < 10) {
        d.cells = {{{27, s}, {}, {}, {}}};
        d.count = 1;
    } else {
        d.cells = {{{19, s / 10}, {34, s % 10}, {}, {}}};
        d.count = 2;
    }
    return d;
}

ClockDigits ChessTableModel::CountdownClockDigits(int side) const
{
    return ShowsCountdown() ? CountdownDigits(Panel(side).countdownSeconds) : ClockDigits{};
}

void ChessTableModel::SetReadyMark(int side, int value)
{
    if (side == 0 || side == 1)
        m_panels[side].readyMark = value;
}

void ChessTableModel::ClearReadyMarks()
{
    m_panels[0].readyMark = m_panels[1].readyMark = 0;
}

void ChessTableModel::SetSettingMark(int side, int value)
{
    if (side == 0 || side == 1)
        m_panels[side].settingMark = value;
}

void ChessTableModel::ClearSettingMarks()
{
    m_panels[0].settingMark = m_panels[1].settingMark = 0;
}

void ChessTableModel::ShowTurnMark(int side, int shown)
{
    Panel(side).turnMarkShown = shown ? 1 : 0;
}

int ChessTableModel::TurnMarkCell(int side) const
{
    const PlayerPanel& p = Panel(side);
    if (!p.turnMarkShown)
        return -1;
    return p.isRed ? 0 : 32;
}

void ChessTableModel::SetPlayer(int side, PanelPlayer player)
{
    m_players[Side(side)] = std::move(player);
}

void ChessTableModel::SetWaiting(bool on)
{
    m_waiting = on;
    if (on)
        m_waitingFrame = 0;
}

int ChessTableModel::GetSideToMove() const
{
    const int redToMove = Board.GetMoveCount() % 2 == 0 ? 1 : 0;
    return redToMove == m_panels[1].isRed ? 1 : 0;
}

int ChessTableModel::PortraitOffset(int firstRow, int lastRow)
{
    if (firstRow <= 0 || lastRow <= 0 || firstRow >= lastRow)
        return 0;
    const int height = lastRow - firstRow + 1;
    const int offset = height < 120 ? (firstRow - 1) - (120 - height) / 2 : firstRow - 1;
    return NotNegative(offset);
}
