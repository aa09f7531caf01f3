// What the chat pane and the player list need around them in a test: an application with a table (own user,
// an opponent, a watcher), a connection that records the requests it is asked to send, and a frame link that
// hands chat lines to the chat pane and reports the browser thread's end.
#pragma once

#include "TempFolder.h"
#include "framework/AppUiLink.h"
#include "framework/BrowserOpener.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "platform/Event.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CGameChatView;

constexpr int kOwnId = 1001;
constexpr int kRivalId = 2002;
constexpr int kWatcherId = 3003;

// The connection's chat and call requests, recorded instead of sent.
class RecordingConnection : public CGameConnection
{
public:
    explicit RecordingConnection(CGameApp& app) : CGameConnection(app) {}
    int SendChatToOthers(const std::string& text) override;
    int SendChatToAll(const std::string& text) override;
    int CallPlayer(int userId) override;
    // "others:<text>", "all:<text>", "call:<id>" in order.
    std::vector<std::string> sent;
};

class PaneApp : public CGameApp
{
public:
    PaneApp();
    CGameConnection* GetConnection() override { return connection ? connection : &recorder; }
    RecordingConnection recorder{*this};
    CGameConnection* connection = nullptr; // a real one, when a test connects
};

class PaneLink : public AppUiLink
{
public:
    int GetGameClockTimerId() override { return 0; }
    int AppendChatText(const std::string& text) override;
    int ShowTimedMsgBox(TimedBox&) override { return 2; }
    void ShowTimedNotice(const TimedBox&) override {}
    bool TransferFromSafeBox(int) override { return false; }
    NotifyWindow GetMainWindowNotify() override;
    CGameChatView* GetChatView() override { return chat; }
    void StartNotifyDownload() override { ++noticeDownloads; }

    CGameChatView* chat = nullptr;
    int noticeDownloads = 0;
    std::vector<std::string> appended; // through the application
    Event browserDone{false};
};

// The environment of a pane test: folders, the allowed sites, the lobby's sign, the browser opener.
class PaneEnvironment
{
public:
    PaneEnvironment();
    ~PaneEnvironment();
    PaneEnvironment(const PaneEnvironment&) = delete;
    PaneEnvironment& operator=(const PaneEnvironment&) = delete;

    // The addresses the browser opener was given so far.
    std::vector<std::string> Opened();
    // Fills the table: own user in chair 0, the rival in chair 1, a watcher of chair 1.
    void FillTable();

    TempFolder exe;
    TempFolder system;
    TempFolder platform;
    PaneApp app;
    PaneLink link;

private:
    std::mutex m_lock;
    std::vector<std::string> m_opened;
};

// The faces shipped with the client.
std::string ShippedFaceDir();
