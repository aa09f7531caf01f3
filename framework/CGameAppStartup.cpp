// Start-up and shutdown of the application (see CGameApp.h).
#include "framework/CGameApp.h"

#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/CLobbyInterface.h"
#include "framework/Paths.h"
#include "framework/TextUtils.h"
#include "framework/WaitText.h"
#include "platform/Text.h"
#include "transport/Log.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The log of the client: "Game" with CR LF line ends, written to its file.
constexpr std::uint32_t kGameLogFlags = 0xA001D;

std::atomic<int> g_failureShowMs{3000};

} // namespace

void CGameApp::SetFailureShowMs(int ms)
{
    g_failureShowMs.store(ms);
}

int CGameApp::GetFailureShowMs()
{
    return g_failureShowMs.load();
}

int CGameApp::InitInstance()
{
    LogInit("Game", kGameLogFlags);
    LoadSkin();
    if (!ParseLaunchCommandLine())
        return 0;
    // Sockets need no set-up here; the transport sends with MSG_NOSIGNAL, so a closed peer never raises SIGPIPE.
    InitActivityKeys();
    if (!StartCommThread())
        return 0;
    if (m_runMode == kRunOnline) {
        // Without the link the client still connects; the frame's lobby watch then ends it, as when the lobby
        // goes away later.
        const int error = m_lobby->ConnectLobby([this] { OnLobbyGone(); });
        if (error != 0)
            LogPrintf("lobby link: not connected (errno %d)", error);
    }
    return ConnectAtStartup() ? 1 : 0;
}

int CGameApp::ConnectAtStartup()
{
    if (m_runMode == kRunReview)
        return 1;
    CGameConnection* connection = GetConnection();
    if (connection == nullptr)
        return 0;
    ShowWaitText(Gbk(u8"正在连接游戏服务器......"), 1);
    connection->ReadProxySettings(GetLobbyIniPath());
    connection->InitCodec();
    connection->SetNotifyThread(m_commThread ? m_commThread->GetThreadId() : 0);

    std::string reason;
    int proxyFailed = 0;
    if (!connection->Connect(std::string(), GetServerHost(), GetServerPort(), &proxyFailed)) {
        if (proxyFailed == 1)
            reason = FillText(Gbk(u8"无法连接代理服务器【%s】，请检查设置是否正确。"), {connection->GetProxyHost()});
        else
            reason = Gbk(u8"无法连接游戏服务器，请稍后再试。");
    } else if (!connection->CheckVersion(reason, &m_requiredMajor, &m_requiredMinor)) {
        // The check's own text is the reason.
    } else {
        connection->LoadActivityConfig();
        ShowWaitText(std::string(), 0);
        return 1;
    }

    LogWriteLine(reason.c_str());
    ShowWaitText(reason, 1);
    PaintWaitTextBeforeBlocking();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetFailureShowMs()));
    m_lobby->ReportToLobby(0);
    return 0;
}

int CGameApp::ExitInstance()
{
    UnloadSkin();
    // Every thread that may still log ends before the log does: the communication thread, then the connection's
    // socket thread (closing the link), then the lobby link's reader.
    StopCommThread();
    if (CGameConnection* connection = GetConnection())
        connection->Disconnect();
    m_lobby->CloseLobby();
    LogTerm();
    return 0;
}
