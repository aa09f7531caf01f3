/*
 * Exercises how the game app builds web addresses, decides which hosts receive the user's sign,
 * and opens pages from a separate thread. The fixture writes a site list into a temporary folder
 * and replaces the sign source, clock, wait text and URL opener with recorders, so no browser
 * starts. Address builders are called directly and their strings compared. Opening goes through
 * Open, which starts the request and blocks until the window's notify callback has recorded the
 * result. The opener hook and that callback share the window's lock, so tests take it before
 * reading what they recorded.
 */
#include "framework/CGameApp.h"

#include "BuildKeys.h"
#include "SiteListFile.h"
#include "TempFolder.h"
#include "framework/AllowedSites.h"
#include "framework/AppUiLink.h"
#include "framework/BrowserOpener.h"
#include "framework/Paths.h"
#include "framework/WaitText.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Shows up as uid=1001 in signed queries and as user_id1001 in the text hashed for v_sign.
constexpr int kOwnId = 1001;

// The frame's side: where WM_BROWSER_OPENED lands.
class MainWindow : public AppUiLink
{
public:
    int GetGameClockTimerId() override { return 0; }
    int AppendChatText(const std::string&) override { return 0; }
    int ShowTimedMsgBox(TimedBox&) override { return 2; }
    void ShowTimedNotice(const TimedBox&) override {}
    bool TransferFromSafeBox(int) override { return false; }
    // The returned callback captures this, so the window must outlive every thread that may still
    // report to it.
    NotifyWindow GetMainWindowNotify() override
    {
        return [this](ThreadMessage& m) {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(m.message);
            // The cast gives null for a message with other data; its code is still recorded, but
            // no address or result is.
            auto* request = dynamic_cast<BrowserRequest*>(m.data.get());
            if (request) {
                addresses.push_back(request->address);
                opened.push_back(request->opened);
            }
            // The request pointer looks into m.data, so its fields are copied before this frees
            // it.
            m.data.reset();
            // Set last, so a test woken by the event finds the entries already stored.
            done.Set();
            return true;
        };
    }
    std::mutex lock;
    std::vector<std::uint32_t> messages;
    std::vector<std::string> addresses;
    std::vector<bool> opened;
    Event done{false};
};

class RecordingWaitText : public WaitTextSink
{
public:
    void ShowWaitText(const std::string& text, int seconds) override { shown.emplace_back(text, seconds); }
    void HideWaitText() override { ++hidden; }
    void PaintBeforeBlocking() override {}
    std::vector<std::pair<std::string, int>> shown;
    int hidden = 0;
};

// Each test gets fresh folders, app and recorders, with user 1001, game 77 and hall 12 as the ids
// expected in the addresses.
class AppWeb : public ::testing::Test
{
protected:
    AppWeb() : app("qnbe", 31310, 6, 1)
    {
        app.Launch().userId = kOwnId;
        app.Launch().gameId = 77;
        app.Room().hallId = 12;
        SetExecutableDirOverride(m_exe.Path());
        SetSystemDirOverride(m_system.Path());
        // Points ExePath at a lobby inside m_platform, the same folder that holds the site list
        // written next.
        WritePrivateProfileString("SYSTEM", "ExePath", (m_platform.Path() + "/lobby").c_str(), GetPlatformIniPath());
        m_platform.Write("Share/advert/domain.dat", SiteListBytes({"games.example.com", "qnbe.net"}));
        // Counts each request for a sign, which lets tests prove that a refused address never
        // reached the lobby. The sign is read at call time, so a test can change it midway.
        app.SetLobbySignSource([this] {
            ++signRequests;
            return sign;
        });
        SetUrlOpenerHook([this](const std::string& address) {
            std::lock_guard<std::mutex> guard(window.lock);
            started.push_back(address);
            return true;
        });
        SetWaitTextSink(&waitText);
        app.SetUiLink(&window);
    }
    // The hooks capture this and the sink points at waitText, so they are detached here, before
    // the members are destroyed.
    ~AppWeb() override
    {
        SetWaitTextSink(nullptr);
        SetUrlOpenerHook({});
        SetUnixTimeHook({});
        SetExecutableDirOverride("");
        SetSystemDirOverride("");
    }
    // Opens the address and waits for the browser thread's report.
    void Open(const std::string& address, int signFlag)
    {
        // Reset comes before the call because the thread may report at once; resetting afterwards
        // could erase that signal and leave the wait to time out.
        window.done.Reset();
        app.OpenUrlInBrowser(address, signFlag);
        ASSERT_TRUE(window.done.Wait(5000));
    }

    TempFolder m_exe;
    TempFolder m_system;
    TempFolder m_platform;
    CGameApp app;
    MainWindow window;
    RecordingWaitText waitText;
    // Holds characters with a meaning in a query, so encoding shows: + becomes %2B, / %2F, = %3D
    // and & %26.
    std::string sign = "ab+/=&c";
    int signRequests = 0;
    std::vector<std::string> started;
};

TEST_F(AppWeb, SignedQueryOnlyForAllowedSitesAndPercentEncoded)
{
    struct Case {
        const char* address;
        int flag;
        const char* expected;
    } cases[] = {
        {"http://games.example.com/a?x=1", 1, "http://games.example.com/a?x=1&uid=1001&sign=ab%2B%2F%3D%26c"},
        {"https://www.qnbe.net/chat", 1, "https://www.qnbe.net/chat?uid=1001&sign=ab%2B%2F%3D%26c"},
        {"http://games.example.com/a", 0, "http://games.example.com/a"},
        {"http://evil.com/?games.example.com", 1, "http://evil.com/?games.example.com"},
        {"http://games.example.com.evil.com/", 1, "http://games.example.com.evil.com/"},
        {"http://evil.com\\@games.example.com/", 1, "http://evil.com\\@games.example.com/"},
        {"javascript:alert(1)//games.example.com", 1, "javascript:alert(1)//games.example.com"},
        {"file:///games.example.com", 1, "file:///games.example.com"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.AppendSignedQuery(c.address, c.flag), c.expected) << c.address;
    EXPECT_EQ(signRequests, 2); // asked only for the two allowed addresses

    sign.clear(); // no sign from the lobby: still uid and an empty sign
    EXPECT_EQ(app.AppendSignedQuery("http://qnbe.net/", 1), "http://qnbe.net/?uid=1001&sign=");
}

TEST_F(AppWeb, NoSiteListSignsNothing)
{
    // With the list gone, even a host it used to name gets no sign, and the lobby is not asked.
    std::remove((m_platform.Path() + "/Share/advert/domain.dat").c_str());
    EXPECT_EQ(app.AppendSignedQuery("http://qnbe.net/", 1), "http://qnbe.net/");
    EXPECT_EQ(signRequests, 0);
}

TEST_F(AppWeb, ActivityKeysAndAddresses)
{
    app.InitActivityKeys();
    const char* names[] = {"atv_signin", "atv_low", "atv_recharge", "atv_exchange", "atv_quest", "atv_lottery",
                           "atv_rankmatch"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(app.Activity().keys[static_cast<std::size_t>(i)].first, "");
        EXPECT_EQ(app.Activity().keys[static_cast<std::size_t>(i)].second, names[i]);
    }

    app.Activity().pages[2] = {640, 480, "http://qnbe.net/pay?from=game"};
    app.Activity().pages[4] = {300, 200, "http://evil.com/quest"};
    // Freezes the time, which is part of the hashed text; otherwise v_sign would differ on each
    // run.
    SetUnixTimeHook([] { return std::int64_t{1800000000}; });
    int width = -1;
    int height = -1;
    // md5("hall_id12game_id77game_codeqnbeuser_id1001unix_time1800000000" + the development signing key)
    EXPECT_EQ(app.GetActivityUrl(2, &width, &height),
              "http://qnbe.net/pay?from=game&v_sign=a36df32b1b607cce353b791106b6a9bb&unix_time=1800000000"
              "&uid=1001&sign=ab%2B%2F%3D%26c&game_id=77&game_code=qnbe&hall_id=12");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Without "?" the query mark stands after the signature parameters; a host off the list gets no sign.
    app.Activity().pages[2].address = "http://qnbe.net/pay";
    // v_sign equals the earlier one because the hashed text holds ids, game code and time, but not
    // the page address.
    EXPECT_EQ(app.GetActivityUrl(2, &width, &height),
              "http://qnbe.net/pay&v_sign=a36df32b1b607cce353b791106b6a9bb&unix_time=1800000000"
              "?uid=1001&sign=ab%2B%2F%3D%26c&game_id=77&game_code=qnbe&hall_id=12");
    EXPECT_EQ(app.GetActivityUrl(4, &width, &height), "http://evil.com/quest&game_id=77&game_code=qnbe&hall_id=12");
    // Page 5 was never filled in: its address is empty, yet the game parameters are still appended
    // and its zero size is written out.
    EXPECT_EQ(app.GetActivityUrl(5, &width, &height), "&game_id=77&game_code=qnbe&hall_id=12");
    EXPECT_EQ(width, 0);

    // The keys run from 0 to 6, so 7 is the first index past the end. Both bad indexes give an
    // empty string and leave the sizes at -1.
    width = height = -1;
    EXPECT_EQ(app.GetActivityUrl(7, &width, &height), "");
    EXPECT_EQ(app.GetActivityUrl(-1, &width, &height), "");
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

TEST_F(AppWeb, MoreSkinsAndAdvertAddresses)
{
    EXPECT_EQ(app.GetMoreSkinsUrl(), std::string(buildkeys::kWebSite) + "skin/qnbe/");
    GbkCopyField(app.Room().advertWebBase, sizeof app.Room().advertWebBase, "http://ad.qnbe.net");
    EXPECT_EQ(app.GetWindowAdvertUrl(), "http://ad.qnbe.net/advert/window/77/xy.htm");
    EXPECT_EQ(app.GetBannerAdvertUrl(), "http://ad.qnbe.net/advert/banner/77/xy.htm");
    // An ini entry replaces the whole built address, not just its base, and surrounding spaces are
    // trimmed. WWW3 serves the window advert and WWW1 the banner.
    WritePrivateProfileString("ADVERT", "WWW3", "  http://w3.qnbe.net/x  ", GetGameIniPath("qnbe"));
    WritePrivateProfileString("ADVERT", "WWW1", "http://w1.qnbe.net/y", GetGameIniPath("qnbe"));
    EXPECT_EQ(app.GetWindowAdvertUrl(), "http://w3.qnbe.net/x");
    EXPECT_EQ(app.GetBannerAdvertUrl(), "http://w1.qnbe.net/y");
}

TEST_F(AppWeb, OpensWebPagesOnAThreadAndReportsBack)
{
    Open("https://games.example.com/rules", 1);
    Open("http://evil.com/x", 1);
    Open("http://games.example.com/plain", 0);
    std::lock_guard<std::mutex> guard(window.lock);
    // The order is fixed because each Open waits for its report before the next one starts.
    EXPECT_EQ(started, (std::vector<std::string>{"https://games.example.com/rules?uid=1001&sign=ab%2B%2F%3D%26c",
                                                 "http://evil.com/x", "http://games.example.com/plain"}));
    EXPECT_EQ(window.messages, (std::vector<std::uint32_t>(3, WM_BROWSER_OPENED)));
    EXPECT_EQ(window.opened, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(signRequests, 1);
    // The wait text shows the address as passed in, without uid or sign. At 31 bytes it fits under
    // the 32-byte limit uncut.
    ASSERT_EQ(waitText.shown.size(), 3U);
    EXPECT_EQ(waitText.shown[0], std::make_pair(Gbk(u8"正在打开") + "https://games.example.com/rules...", 15));
}

TEST_F(AppWeb, RefusesEverythingButWebAddressesAndStillReports)
{
    for (const char* address : {"file:///etc/passwd", "javascript:alert(document.cookie)", "/usr/bin/xterm",
                                "xterm -e sh", "$(touch /tmp/owned)", "http://a.com/;`id`|sh x", "--help",
                                "HTTP://a.com/\r\nx"}) {
        Open(address, 1);
    }
    std::lock_guard<std::mutex> guard(window.lock);
    EXPECT_TRUE(started.empty());
    // One false for each of the eight addresses: a refusal still reports, or Open would time out.
    EXPECT_EQ(window.opened, std::vector<bool>(8, false));
    EXPECT_EQ(signRequests, 0);
}

TEST_F(AppWeb, WaitTextShowsTheFirst32BytesOfALongAddress)
{
    // The prefix is 25 bytes, so the 32 shown end after seven of the x characters.
    const std::string address = "http://games.example.com/" + std::string(100, 'x');
    Open(address, 0);
    ASSERT_EQ(waitText.shown.size(), 1U);
    EXPECT_EQ(waitText.shown[0].first, Gbk(u8"正在打开") + address.substr(0, 32) + "...");
    EXPECT_EQ(waitText.shown[0].second, 15);
}

TEST_F(AppWeb, WaitTextNeverSplitsACharacter)
{
    // 31 ASCII bytes, then a two-byte character across the 32-byte mark: it stays out whole.
    const std::string address = "http://games.example.com/abcdef" + Gbk(u8"象棋");
    ASSERT_EQ(address.size(), 35U);
    Open(address, 0);
    ASSERT_EQ(waitText.shown.size(), 1U);
    EXPECT_EQ(waitText.shown[0].first, Gbk(u8"正在打开") + address.substr(0, 31) + "...");
}

TEST_F(AppWeb, WithoutMainWindowTheThreadFreesItsRequest)
{
    // With no link, done is never set, so Open can't be used and the test polls for up to 500 × 10
    // ms, about five seconds.
    app.SetUiLink(nullptr);
    app.OpenUrlInBrowser("http://qnbe.net/", 0);
    // Nobody is told; the opener still runs (ASan sees the request freed).
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> guard(window.lock);
            if (!started.empty())
                break;
        }
        // Sleeps after the guard's block has ended, so the opener hook can take the lock in the
        // meantime.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> guard(window.lock);
    EXPECT_EQ(started, std::vector<std::string>{"http://qnbe.net/"});
}

}  // namespace
