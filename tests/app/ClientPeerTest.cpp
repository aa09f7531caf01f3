// The client end to end on the offscreen platform: started by the test lobby against the test game server, it
// enters the table with the lobby's players and watchers, carries chat lines both ways, lists watchers who come and
// go, shows the room's notices from a loopback web server
// (and refuses what is not a notice or is too long), shows the lost link, reports to the lobby when it closes, ends
// at once without a report when the lobby goes away, and shows the start-up failures before reporting them.
#include "ClientRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long long Number(const std::string& line, const std::string& key)
{
    std::smatch m;
    const std::regex re("\"" + key + "\": (-?[0-9]+)");
    return std::regex_search(line, m, re) ? std::stoll(m[1]) : -1;
}

// The lobby's copy-data frames that the client sent (its reports), as "dwData" values.
std::vector<long long> Reports(PeerProcess& lobby)
{
    std::vector<long long> kinds;
    for (const std::string& line : lobby.Lines())
        if (line.find("\"dir\": \"in\", \"kind\": 2") != std::string::npos &&
            line.find("\"msg\": \"0x4a\"") != std::string::npos)
            kinds.push_back(Number(line, "dwData"));
    return kinds;
}

// Text of a notice page of the web server.
std::string NoticePage(int game, const std::string& fields)
{
    return R"({"pages": {"/notify/game/)" + std::to_string(game) + R"(.txt": {)" + fields + "}}}";
}

} // namespace

TEST(ClientPeerTest, EntersTheTableWithPlayersAndWatchersAndReportsOnClose)
{
    ClientRun run;
    ASSERT_TRUE(run.Start({}));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    // Connected, version checked, announced, given the table, entered.
    EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"catalogue\"", "\"code\":201001"}));
    EXPECT_TRUE(run.Seen({"\"msg\": \"0x9105\"", "\"dir\": \"in\""}, 5000));
    EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"sent\"", "\"code\":200500"}));

    ASSERT_TRUE(run.Eventually("player", "自己")) << run.Tail();
    EXPECT_TRUE(run.StateContains("player", "对手"));
    EXPECT_TRUE(run.StateContains("player", "旁观"));
    // The chat greets the user in the room.
    EXPECT_TRUE(run.Eventually("chat", "测试房间"));

    // A watcher comes: the lobby's block lists him.
    ASSERT_TRUE(run.Lobby().Control("block 4"));
    EXPECT_TRUE(run.Eventually("player", "来客"));
    EXPECT_TRUE(run.StateContains("chat", "来客"));
    // A chat line typed by the user goes to the table: the server sees its text.
    ASSERT_TRUE(run.Lobby().Control("client say 大家好"));
    EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"message\"", "\"code\":201211", "b4f3bcd2bac3"}, 8000)) << run.Tail();

    // A chat line of another player, pushed by the server, shows in the chat.
    ASSERT_TRUE(run.Server().Control(
        R"({"conn": "last", "actions": [{"op": "send", "kind": 1, "code": 201210, "data_hex": ")"
        "8a1300000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "c4e3bac3a3acc0b4d2bbc5cc0000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000"
        R"("}]})"));
    EXPECT_TRUE(run.Eventually("chat", "你好，来一盘")) << run.Tail();

    // The first watcher goes: his row leaves the list, the chat says so.
    ASSERT_TRUE(
        run.Server().Control(R"({"conn": "last", "actions": [{"op": "send", "kind": 1, "code": 211020, "data_hex": ")"
                             "8b130000000000000000000000000000"
                             R"("}]})"));
    bool gone = false;
    for (int i = 0; i < 30 && !gone; ++i) {
        ASSERT_TRUE(run.State());
        gone = !run.StateContains("player", "旁观") && run.StateContains("player", "来客");
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(gone) << run.Tail();

    // Closing: no game runs, so the client leaves the table, reports to the lobby and ends.
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 0"}, 10000));
    EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"message\"", "\"code\":201130"}));
    EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"message\"", "\"code\":201120", "\"wanted\":0"}));
    const std::vector<long long> reports = Reports(run.Lobby());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 2);
}

TEST(ClientPeerTest, TheLobbyVanishingEndsTheClientWithoutAReport)
{
    ClientRun run;
    ClientRunOptions options;
    options.game = 24;
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    ASSERT_TRUE(run.Server().WaitFor({"\"event\":\"sent\"", "\"code\":200500"}));
    ASSERT_TRUE(run.Lobby().Control("vanish"));
    std::size_t from = 0;
    ASSERT_TRUE(run.Lobby().WaitFor({"\"ev\": \"vanished\""}, 5000, &from));
    const long long vanished = Number(run.Lobby().Lines()[from - 1], "t");
    ASSERT_TRUE(run.Lobby().WaitFor({"\"ev\": \"client-exit\""}, 5000, &from));
    const long long ended = Number(run.Lobby().Lines()[from - 1], "t");
    EXPECT_LE(ended - vanished, 2500);
    EXPECT_TRUE(Reports(run.Lobby()).empty());
}

TEST(ClientPeerTest, NoticesFromTheRoomsWebServer)
{
    ClientRun run;
    ClientRunOptions options;
    options.game = 25;
    options.noticePeriod = 1;
    // First not a notice at all.
    options.webScript = NoticePage(25, R"("text": "hello, not a notice")");
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    ASSERT_TRUE(run.Web().WaitFor({"\"path\": \"/notify/game/25.txt\"", "\"status\": 200"}, 8000));
    ASSERT_TRUE(run.State());
    EXPECT_FALSE(run.StateContains("chat", "not a notice"));

    // Then a notice too long to take.
    std::size_t from = run.Web().Lines().size();
    ASSERT_TRUE(
        run.Web().Control(R"({"page": "/notify/game/25.txt", "text": "<NOTIFY>xxxxxxxxxxxxxxxx", "repeat": 5000})"));
    ASSERT_TRUE(run.Web().WaitFor({"\"path\": \"/notify/game/25.txt\"", "\"bytes\": 120000"}, 8000, &from));
    ASSERT_TRUE(run.Web().WaitFor({"\"path\": \"/notify/game/25.txt\""}, 8000, &from));
    ASSERT_TRUE(run.State());
    EXPECT_FALSE(run.StateContains("chat", "xxxxxxxx"));

    // Then a notice (the tag in any letter case): shown in the chat.
    ASSERT_TRUE(run.Web().Control(R"({"page": "/notify/game/25.txt", "text": "<Notify>今晚八点比赛"})"));
    EXPECT_TRUE(run.Eventually("chat", "今晚八点比赛")) << run.Tail();
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\""}, 10000));
}

TEST(ClientPeerTest, TheServersCloseShowsTheLostLink)
{
    ClientRun run;
    ClientRunOptions options;
    options.game = 26;
    ASSERT_TRUE(run.Start(options));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("shown")})) << run.Tail();
    ASSERT_TRUE(run.Server().WaitFor({"\"event\":\"sent\"", "\"code\":200500"}));
    ASSERT_TRUE(run.Server().Control(R"({"conn": "last", "actions": [{"op": "close"}]})"));
    EXPECT_TRUE(run.Eventually("box", "与服务器连接断开。")) << run.Tail();
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\""}, 10000));
}

TEST(ClientPeerTest, StartUpFailuresShowTheirTextAndReport)
{
    struct Case {
        const char* what;
        bool oldVersion;
        const char* text;
    };
    for (const Case& c : {Case{"old client", true, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"},
                          Case{"no server", false, "无法连接游戏服务器，请稍后再试。"}}) {
        SCOPED_TRACE(c.what);
        ClientRun run;
        ClientRunOptions options;
        options.game = c.oldVersion ? 27 : 28;
        if (c.oldVersion)
            options.serverScript = R"({"key": "000102030405060708090a0b0c0d0e0f", "catalogue": {"version": [7, 0]}})";
        else
            options.serverPort = 9; // nothing listens on the discard port of loopback
        ASSERT_TRUE(run.Start(options));
        EXPECT_TRUE(run.Wait({ClientRun::Probe("wait " + std::string(c.text))}, 15000));
        EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 1"}, 10000));
        EXPECT_FALSE(run.Seen({ClientRun::Probe("shown")}));
        const std::vector<long long> reports = Reports(run.Lobby());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], 2);
    }
}
