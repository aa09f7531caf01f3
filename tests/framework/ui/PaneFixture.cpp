/*
 * Builds the surroundings of a pane test and records what the code under test sends out.
 * PaneEnvironment points the folder lookups at temporary folders, installs the URL hook and the
 * frame link, and fills in the launch and room data; its destructor takes the link and the hook
 * away again. Chat and call requests end up in the recorder's list, and chat lines in the link's.
 */
#include "PaneFixture.h"

#include "SiteListFile.h"
#include "framework/Paths.h"
#include "framework/ui/CGameChatView.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

int RecordingConnection::SendChatToOthers(const std::string& text)
{
    sent.push_back("others:" + text);
    return 1;
}

int RecordingConnection::SendChatToAll(const std::string& text)
{
    sent.push_back("all:" + text);
    return 1;
}

int RecordingConnection::CallPlayer(int userId)
{
    sent.push_back("call:" + std::to_string(userId));
    return 1;
}

PaneApp::PaneApp() : CGameApp("qnbe", 31310, 6, 1) {}

int PaneLink::AppendChatText(const std::string& text)
{
    // The line is recorded before the check for a chat pane, so a test without a pane still sees
    // it in the list, although 0 is returned.
    appended.push_back(text);
    if (!chat)
        return 0;
    chat->AppendChat(text);
    return 1;
}

NotifyWindow PaneLink::GetMainWindowNotify()
{
    // This runs directly on the calling thread. The payload is freed before the event is set, so a
    // test woken by the event finds it gone. The lambda holds the link's address, so the link must
    // outlive the thread.
    return [this](ThreadMessage& m) {
        m.data.reset();
        browserDone.Set();
        return true;
    };
}

PaneEnvironment::PaneEnvironment()
{
    // Both overrides are set before the ini path is asked for, so that a path derived from them
    // leads into the temporary folders.
    SetExecutableDirOverride(exe.Path());
    SetSystemDirOverride(system.Path());
    WritePrivateProfileString("SYSTEM", "ExePath", (platform.Path() + "/lobby").c_str(), GetPlatformIniPath());
    platform.Write("Share/advert/domain.dat", SiteListBytes({"qnbe.net"}));
    app.SetLobbySignSource([] { return std::string("S1GN"); });
    SetUrlOpenerHook([this](const std::string& address) {
        // The opener can be called from the browser thread while the test reads the list, so both
        // sides take the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_opened.push_back(address);
        return true;
    });
    app.SetUiLink(&link);
    app.Launch().userId = kOwnId;
    app.Launch().roomId = 5;
    app.Launch().gameId = 77;
    app.Launch().tableNo = 2;
    app.Launch().chairNo = 0;
    GbkCopyField(app.Launch().windowTitle, sizeof app.Launch().windowTitle, Gbk(u8"中国象棋"));
    GbkCopyField(app.Room().roomName, sizeof app.Room().roomName, Gbk(u8"象棋新手一区"));
    GbkCopyField(app.Room().roomName2, sizeof app.Room().roomName2, Gbk(u8"楚河汉界"));
}

PaneEnvironment::~PaneEnvironment()
{
    // Members are destroyed in reverse order, so the link and the list of addresses go before the
    // application. The application must drop its link pointer, and the hook, which captured this
    // object, must be replaced first.
    app.SetUiLink(nullptr);
    SetUrlOpenerHook({});
    SetExecutableDirOverride("");
    SetSystemDirOverride("");
}

std::vector<std::string> PaneEnvironment::Opened()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_opened;
}

void PaneEnvironment::FillTable()
{
    auto seat = [this](int chair, int userId, const char8_t* name, int score, int silver, const char8_t* title) {
        PlayerSlot& s = app.Seats()[static_cast<std::size_t>(chair)];
        // Clearing the slot first keeps values of an earlier fill from surviving in fields that
        // are not set here.
        s = PlayerSlot{};
        s.userId = userId;
        s.chairNo = chair;
        s.tableNo = 2;
        s.score = score;
        s.silver = silver;
        GbkCopyField(s.userName, sizeof s.userName, Gbk(name));
        GbkCopyField(s.levelTitle, sizeof s.levelTitle, Gbk(title));
    };
    seat(0, kOwnId, u8"楚河汉界", 1875, 8800, u8"三段");
    seat(1, kRivalId, u8"棋圣", 2650, 12000, u8"九段");
    PlayerSlot& w = app.Watchers()[0];
    w = PlayerSlot{};
    w.userId = kWatcherId;
    // The watcher has the rival's chair number, so a chair number alone does not identify a user;
    // lookerOn tells the two apart.
    w.chairNo = 1;
    w.tableNo = 2;
    w.lookerOn = 1;
    w.score = 1020;
    w.silver = 50;
    GbkCopyField(w.userName, sizeof w.userName, Gbk(u8"观棋不语"));
    GbkCopyField(w.levelTitle, sizeof w.levelTitle, Gbk(u8"一级"));
}

std::string ShippedFaceDir() { return QNBE_SOURCE_DIR "/resources/platform/Share/Image/face/"; }
