// The client's advert pane end to end: started by the test lobby with a room whose advert base is a loopback web
// server, the client loads the room's advert page through the allowed-site filter when that server is on the
// platform's list, and loads nothing from it when it is not.
#include "ClientRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const char* const kAdvertPath = "/advert/window/23/xy.htm";

std::string AdvertPages()
{
    return std::string(R"({"pages": {")") + kAdvertPath +
           R"(": {"type": "text/html", "text": "<html><body style=\"margin:0;background:#c0392b;color:#fff;)"
           R"(font:22px sans-serif\"><p style=\"margin:16px\">象棋公开赛 今晚八点</p></body></html>"}}})";
}

bool WebSaw(PeerProcess& web, const std::string& path, int timeoutMs)
{
    return web.WaitFor({"\"ev\": \"get\"", "\"path\": \"" + path + "\""}, timeoutMs);
}

} // namespace

TEST(ClientAdvertPeerTest, ShowsTheRoomsAdvertPageFromAListedSite)
{
    ClientRun run;
    ClientRunOptions options;
    options.webScript = AdvertPages();
    options.advert = true;
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    ASSERT_TRUE(WebSaw(run.Web(), kAdvertPath, 20000)) << run.Tail();
    // Give the engine a moment to paint the page before the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(run.Lobby().Control("client shot " QNBE_BINARY_DIR "/screenshots/client-advert.png"));
    EXPECT_TRUE(run.Wait({ClientRun::Probe("shot ok")}, 8000)) << run.Tail();
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 0"}, 10000)) << run.Tail();
}

TEST(ClientAdvertPeerTest, LoadsNothingFromASiteOffTheList)
{
    ClientRun run;
    ClientRunOptions options;
    options.webScript = AdvertPages();
    options.advert = true;
    options.advertListed = false;
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    // The table is entered (the pane gets its address then); the page is never asked for.
    ASSERT_TRUE(run.Eventually("player", "自己")) << run.Tail();
    EXPECT_FALSE(WebSaw(run.Web(), kAdvertPath, 4000));
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 0"}, 10000)) << run.Tail();
}
