#include "framework/ui/CGameTableView.h"

#include "framework/AppUiLink.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/WaitText.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <chrono>
#include <climits>
#include <string>
#include <thread>

namespace {
constexpr int kIdleRoomBits = kRoomB_LeaveGame | kRoomB_TableSwitch;
constexpr auto kRewardPause = std::chrono::milliseconds(100);
} // namespace

CGameTableView::CGameTableView(CGameApp* app, QWidget* parent)
    : CGameFormView(app, parent), m_timers(this, [this](int id) { OnTimer(id); })
{
    setCursor(Qt::ArrowCursor); // the cursor of mode 0
}

void CGameTableView::SetCursorMode(int mode)
{
    m_cursorMode = mode;
    OnSetCursor();
}

int CGameTableView::OnSetCursor()
{
    switch (m_cursorMode) {
    case kCursorArrow:
        setCursor(Qt::ArrowCursor);
        break;
    case kCursorHand:
        setCursor(Qt::PointingHandCursor);
        break;
    case kCursorMove:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        break; // another mode keeps the cursor shown
    }
    return 1;
}

void CGameTableView::StartViewTimer()
{
    m_timers.KillTimer(TIMER_VIEW);
    m_timers.SetTimer(TIMER_VIEW, kViewTimerMs);
    m_viewTimerId = TIMER_VIEW;
}

void CGameTableView::StopViewTimer()
{
    m_timers.KillTimer(TIMER_VIEW);
    m_viewTimerId = 0;
}

AppUiLink* CGameTableView::Frame() const
{
    CGameApp* app = GetApp();
    return app ? app->GetUiLink() : nullptr;
}

bool CGameTableView::IsIdleRoom() const
{
    const CGameApp* app = GetApp();
    return app && (app->GetRoomFlagsB() & kIdleRoomBits) == kIdleRoomBits;
}

void CGameTableView::InitIdleSeconds()
{
    if (IsIdleRoom())
        m_idleSeconds = kEnterIdleSeconds;
}

void CGameTableView::StartIdleTimer()
{
    StopIdleTimer();
    AppUiLink* frame = Frame();
    if (!frame || !IsIdleRoom() || m_idleSeconds <= 0)
        return;
    const int ms = m_idleSeconds > INT_MAX / 1000 ? INT_MAX : m_idleSeconds * 1000;
    frame->SetTimer(TIMER_IDLE_START, ms, true);
    m_idleTimerId = TIMER_IDLE_START;
}

void CGameTableView::StopIdleTimer()
{
    if (m_idleTimerId == 0)
        return;
    if (AppUiLink* frame = Frame())
        frame->KillTimer(static_cast<int>(m_idleTimerId));
    m_idleTimerId = 0;
}

void CGameTableView::RequestChangeTable()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection || !IsIdleRoom() || app->IsRandomTableRoom())
        return;
    std::string text;
    if (connection->ChangeTable(text))
        OnChangeTableDone();
}

void CGameTableView::RequestRandomTable()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection || !app->IsRandomTableRoom())
        return;
    std::string text;
    connection->RequestRandomTable(text);
}

void CGameTableView::OnChangeTableDone()
{
    StartIdleTimer();
}

void CGameTableView::RequestReliefConfig(int value)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    const std::string wait = Gbk(u8"正在获取低保配置，请稍等......");
    ShowWaitText(wait, 1);
    std::string text;
    unsigned char record[124] = {};
    const int result = connection->GetReliefConfig(text, value, record);
    ShowWaitText(wait, 0);
    app->OnReliefConfig(result, text);
}

void CGameTableView::Claim(int value, int kind, bool withMachineId)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    const std::string wait = Gbk(u8"正在领取低保，请稍等......");
    ShowWaitText(wait, 1);
    std::string text;
    int amount = 0;
    const int result = withMachineId ? connection->ClaimReliefEx(text, value, kind, &amount)
                                     : connection->ClaimRelief(text, value, kind, &amount);
    ShowWaitText(wait, 0);
    app->OnReliefClaimed(result, text, amount);
}

void CGameTableView::ClaimRelief(int value, int kind)
{
    Claim(value, kind, false);
}

void CGameTableView::ClaimReliefWithMachineId(int value, int kind)
{
    Claim(value, kind, true);
}

void CGameTableView::ClaimSilverReward(int amount)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    const std::string wait = Gbk(u8"正在领取银子奖励，请稍等......");
    ShowWaitText(wait, 1);
    std::string text;
    const int result = connection->RequestSilverReward(text, amount);
    ShowWaitText(wait, 0);
    // The wait window goes away before the box comes up.
    std::this_thread::sleep_for(kRewardPause);
    if (!result)
        MessageBox(this, text, app->GetWindowTitle(), MB_ICONASTERISK);
}

int CGameTableView::OnSize(int type, int cx, int cy)
{
    if (!CGameFormView::OnSize(type, cx, cy))
        return 0;
    update();
    return 1;
}
