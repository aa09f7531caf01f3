// The game connection against the independent Python game server with its request catalogue
// (tests/peer/gameserver.py --module catalogue) over real TCP on 127.0.0.1.
#include "HexText.h"
#include "PeerProcess.h"
#include "TempFolder.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/RequestIds.h"
#include "platform/ExecutableDir.h"
#include "platform/Resolver.h"
#include "platform/Text.h"
#include "platform/ThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the wall clock can't bend the timing checks. The
// cast cuts off fractions: 599.9 ms reads as 599, one reason the lower bounds in the tests leave a
// few milliseconds of slack.
long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Runs the real connection against a server process. A test calls Start() with the server's
// script, then makes requests through the connection or through Call(), and reads the server's own
// log lines with peer.WaitFor(). What the server pushes arrives in `queue` and is taken out by
// Next(). Members are destroyed in reverse order, so the connection goes before the queue, the
// server and the application it uses.
class ConnectionPeer : public ::testing::Test
{
protected:
    // The last two arguments are the program's version, 6.1. The version cases below are judged
    // against it: an answer of 6, 1 counts as equal.
    ConnectionPeer() : app("qnbe", 31310, 6, 1) {}

    void SetUp() override
    {
        // The hook and the directory override are not members of the fixture and outlive it, so
        // each one set here has to be taken back in TearDown().
        SetResolverHook(ResolveLoopbackOnly);
        SetExecutableDirOverride(folder.Path());
        app.Launch().userId = 1001;
        app.Launch().roomId = 5;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 0;
        // Seat 0 carries the same user id as the launch data, which gives the own user a slot at
        // the table in chair 0.
        app.Seats()[0].userId = 1001;
    }
    void TearDown() override
    {
        // The link is closed first, while the hooks are still in place. The time-out hook is
        // static and only one test sets it; clearing it here keeps shortened waits out of the
        // tests that follow.
        connection.Disconnect();
        CGameConnection::SetTimeoutHook({});
        SetResolverHook({});
        SetExecutableDirOverride("");
    }

    // Starts the server with the catalogue and connects the way the start-up does.
    void Start(const std::string& script = "{}")
    {
        // A failing ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap Start() in ASSERT_NO_FATAL_FAILURE, or they would run on without a link.
        ASSERT_TRUE(peer.Start("tests/peer/gameserver.py", script, {"--module", "catalogue"}));
        connection.InitCodec();
        // Set before connecting, so that no event of the new link can come up before the
        // connection knows which queue takes it.
        connection.SetNotifyThread(queue.GetId());
        int proxyFailed = 0;
        ASSERT_EQ(connection.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 1);
        EXPECT_EQ(proxyFailed, 0);
    }

    // One awaited request of `id` without a body.
    int Call(int id, std::string& text, int& code, std::string* data = nullptr, int wait = 1)
    {
        // In and out value: it goes in as the body length, 0 here, and comes back as the length of
        // the reply data.
        int length = 0;
        std::unique_ptr<std::uint8_t[]> reply;
        const int result = connection.CallServer(text, id, length, nullptr, code, reply, wait);
        // A reply without data leaves the pointer null; the count is then forced to 0, so the
        // caller's string ends up empty instead of keeping its old content.
        if (data)
            data->assign(reinterpret_cast<const char*>(reply.get()), reply ? static_cast<std::size_t>(length) : 0);
        return result;
    }

    // The next notification or connection event for the notify thread.
    bool Next(std::uint32_t* code, std::string* data, std::uint32_t* connectionId, int timeoutMs = 5000)
    {
        ThreadMessage m;
        // Takes one message off the queue. If it is of another kind it is used up and the result
        // is false; the helper doesn't look further for a matching one.
        if (!queue.WaitMessage(m, timeoutMs) || m.message != WM_NETMESSAGE)
            return false;
        auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
        if (!post)
            return false;
        *code = post->message.Code();
        // The length is passed explicitly because the data is binary and may hold zero bytes.
        data->assign(reinterpret_cast<const char*>(post->message.data.get()),
                     post->message.data ? static_cast<std::size_t>(post->message.length) : 0);
        *connectionId = post->context.connectionId;
        return true;
    }

    TempFolder folder;
    CGameApp app;
    PeerProcess peer;
    ThreadQueue queue;
    CGameConnection connection{app};
};

TEST_F(ConnectionPeer, ConnectGreetsAndDisconnects)
{
    // With Need = 0 the rest of the proxy settings plays no part.
    connection.SetProxySettings(ProxySettings{0, 1, 3, "192.0.2.1", "u", "p"});
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(peer.WaitFor(
        {"\"event\":\"greeting\"", "\"ok\":true", "\"hex\":\"48656c6c6f2120506c617920476174657761792e00\""}));
    EXPECT_NE(connection.GetConnectionId(), 0u);
    EXPECT_EQ(connection.IsConnected(), 1);
    EXPECT_EQ(connection.Disconnect(), 1);
    EXPECT_EQ(connection.GetConnectionId(), 0u);
    std::string text;
    int code = 0;
    // With the link closed the call fails on this side: the code and the text are set without the
    // server taking part.
    EXPECT_EQ(Call(REQ_CHECK_VERSION, text, code), 0);
    EXPECT_EQ(code, REPLY_NOT_CONNECTED);
    EXPECT_EQ(text, Gbk(u8"与服务器连接断开。"));
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"eof\""}));
}

TEST_F(ConnectionPeer, VersionCheckAndActivityConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {
        "answers": {"201001": [{"words": [6, 1]}, {"words": [6, 2]}, {"words": [7, 0]}, {"words": [5, 9]},
                               {"words": [6, 0]}, {"code": 60031, "text": "忙"}]},
        "activity": {"enabled": 1, "indices": [3, 9], "text": "640x480!http://127.0.0.1/a|1x1!b"}}})"));
    // The rows must stay in the order of the scripted answers for 201001, as each call uses up the
    // next one. Against 6.1, the answer 6.2 reports only the minor number, 2, and 7.0 only the
    // major number, 7; older or failed answers report neither.
    const struct {
        const char* name;
        int result;
        std::string text;
        int major;
        int minor;
    } cases[] = {
        {"equal", 1, "", 0, 0},
        {"newer minor", 0, Gbk(u8"您的游戏程序需要更新。"), 0, 2},
        {"newer major", 0, Gbk(u8"您的游戏程序太旧了,必须下载新的程序才能玩游戏。"), 7, 0},
        {"older major", 0, Gbk(u8"服务正在更新中，请稍候再试。"), 0, 0},
        {"older minor", 0, Gbk(u8"服务正在更新中，请稍候再试。"), 0, 0},
        {"server text", 0, Gbk(u8"服务器繁忙，请稍候再试。"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Set to 0 for each row, so an expected 0 means that CheckVersion() left the value alone.
        int major = 0, minor = 0;
        EXPECT_EQ(connection.CheckVersion(text, &major, &minor), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
    EXPECT_EQ(connection.LoadActivityConfig(), 1);
    EXPECT_EQ(app.Activity().enabled, 1);
    EXPECT_EQ(app.Activity().indices, std::vector<int>{3}); // 9 is no activity key
    EXPECT_EQ(app.Activity().pages[3].width, 640);
    EXPECT_EQ(app.Activity().pages[3].address, "http://127.0.0.1/a");
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":201308", "\"wanted\":1", "\"length\":0"}));
}

TEST_F(ConnectionPeer, RepliesOfAnAwaitedRequest)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {"answers": {"201140": [
        {"code": 10, "words": [1, 2, 3]}, {"code": 60031, "text": "服务器正在维护，请稍后再来。"},
        {"code": 1000}, {"code": 123456}, {"code": 60031}]}}})"));
    // One row per scripted answer, in the same order. Codes 10, 1000 and 123456 all give the
    // result 1, because a reply came; 60031 gives 0 and its data becomes the text. "keep" in the
    // text column means the call didn't touch the text, whereas an empty 60031 clears it.
    const struct {
        const char* name;
        int result;
        int code;
        std::string text;
        std::string data;
    } cases[] = {
        {"10 with data", 1, 10, "keep", std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12)},
        {"server text", 0, 60031, Gbk(u8"服务器正在维护，请稍后再来。"), ""},
        {"a code with a request text", 1, 1000, Gbk(u8"对象不存在。"), ""},
        {"an unknown code", 1, 123456, "keep", ""},
        {"server text without data", 0, 60031, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "keep", data;
        int code = 0;
        EXPECT_EQ(Call(REQ_GET_TABLE_DATA, text, code, &data), c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(data, c.data);
    }
    // All five replies are counted, the two with code 60031 included.
    EXPECT_EQ(connection.GetReplyTimeStats().Count(), 5u);
}

TEST_F(ConnectionPeer, RequestsWithoutWaitingAreNeverAnswered)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(connection.SendChatToAll("hello"), 1);
    ASSERT_EQ(connection.LeaveTable(1001, 0), 1);
    ASSERT_EQ(connection.ReportLatency(), 1);
    // One position is handed through the three waits below, which stand in the order in which the
    // requests were sent.
    std::size_t from = 0;
    EXPECT_TRUE(peer.WaitFor(
        {"\"event\":\"message\"", "\"code\":201211", "\"wanted\":0", "\"length\":128", HexText("hello")}, 5000, &from));
    EXPECT_TRUE(
        peer.WaitFor({"\"event\":\"message\"", "\"code\":201120", "\"wanted\":0", "\"length\":96"}, 5000, &from));
    EXPECT_TRUE(
        peer.WaitFor({"\"event\":\"message\"", "\"code\":201020", "\"wanted\":0", "\"length\":16"}, 5000, &from));
    // The stream stays in step: the next awaited request gets its own reply.
    std::string text, data;
    int code = 0;
    EXPECT_EQ(Call(REQ_QUERY_GAME_RUNNING, text, code, &data), 1);
    EXPECT_EQ(code, 10);
    // Gives a wrongly sent reply time to show up in the log before the lines are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int answered = 0;
    for (const std::string& line : peer.Lines()) {
        if (line.find("\"event\":\"sent\"") == std::string::npos)
            continue;
        ++answered;
        EXPECT_NE(line.find("\"id\":4,"), std::string::npos) << line; // the reply to message 4, the query, alone
    }
    // The loop alone would also pass with no "sent" line at all; the count makes sure the one
    // reply was seen.
    EXPECT_EQ(answered, 1);
}

TEST_F(ConnectionPeer, NoReplyRunsOutAfterTheTimeOfItsId)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {"answers": {
        "200110": {"silent": true}, "201001": {"silent": true}, "201130": {"silent": true},
        "227010": {"silent": true}, "201140": {"code": 10}}}})"));
    // Divides every wait by 50, so 30000 ms become 600 ms. TearDown() removes the hook.
    CGameConnection::SetTimeoutHook([](int, int ms) { return ms / 50; });
    const struct {
        int id;
        long ms; // each id's own wait (30, 15, 10, 5 s) scaled by 1/50
    } cases[] = {{200110, 600}, {201001, 300}, {227010, 200}, {201130, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        int code = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Call(c.id, text, code), 0);
        const long took = MsSince(start);
        EXPECT_EQ(code, REPLY_TIMEOUT);
        EXPECT_EQ(text, Gbk(u8"请求处理超时。"));
        EXPECT_GE(took, c.ms - 5);
        // The 3 s of slack allow for a busy machine and still prove the hook worked: the shortest
        // unscaled wait, 5000 ms, would break its bound of 3100 ms.
        EXPECT_LT(took, c.ms + 3000);
        // The link is still usable afterwards.
        EXPECT_EQ(Call(REQ_GET_TABLE_DATA, text, code), 1);
        EXPECT_EQ(code, 10);
    }
}

TEST_F(ConnectionPeer, QueryGameRunningWaitsItsFullFiveSeconds)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"catalogue": {"answers": {"201130": {"silent": true}}}})"));
    const auto start = Clock::now();
    // No hook is set here, so this test really waits 5 s. The bounds tell that wait apart from the
    // 10 s and longer ones of other ids.
    EXPECT_EQ(connection.QueryGameRunning(), 0);
    const long took = MsSince(start);
    EXPECT_GE(took, 4995);
    EXPECT_LT(took, 8000);
}

TEST_F(ConnectionPeer, DroppedLink)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Remembered now, because Disconnect() sets the connection's id back to 0 and the events below
    // are compared with it.
    const std::uint32_t id = connection.GetConnectionId();
    ASSERT_TRUE(peer.WaitFor({"\"event\":\"greeting\""})); // the server has taken the connection
    // A notification pushed by the server reaches the notify thread with the connection's id.
    ASSERT_TRUE(peer.Control(R"({"actions": [{"op": "send", "kind": 1, "code": 211020, "data_hex": "e9030000"}]})"));
    std::uint32_t code = 0, connectionId = 0;
    std::string data;
    ASSERT_TRUE(Next(&code, &data, &connectionId));
    EXPECT_EQ(code, 211020u);
    // The constructor with a length is needed: the data has zero bytes, at which a plain literal
    // would end. The bytes are 1001 as a little-endian word.
    EXPECT_EQ(data, std::string("\xe9\x03\0\0", 4));
    EXPECT_EQ(connectionId, id);
    // The server resets the link: the close event comes, and every request then fails with 1031.
    ASSERT_TRUE(peer.Control(R"({"actions": [{"op": "reset"}]})"));
    ASSERT_TRUE(Next(&code, &data, &connectionId));
    // A reset can surface as a close or as an error, depending on how the socket reports it, so
    // either event will do.
    EXPECT_TRUE(code == NET_EVENT_CLOSED || code == NET_EVENT_ERROR) << code;
    EXPECT_EQ(connectionId, id);
    connection.Disconnect();
    std::string text;
    int reply = 0;
    EXPECT_EQ(Call(REQ_CHECK_VERSION, text, reply), 0);
    EXPECT_EQ(reply, REPLY_NOT_CONNECTED);
    EXPECT_EQ(text, Gbk(u8"与服务器连接断开。"));
    // A request that isn't awaited reports the missing link too, through its result.
    EXPECT_EQ(connection.LeaveTable(1001, 0), 0);
}

TEST_F(ConnectionPeer, ConnectFailsWithoutAServer)
{
    // A server is started only to learn a port that was free a moment ago; once it has stopped,
    // nothing listens there and the connect is refused.
    PeerProcess gone;
    ASSERT_TRUE(gone.Start("tests/peer/gameserver.py", "{}", {}, 1));
    const int port = gone.Port();
    gone.Stop();
    int proxyFailed = 0;
    EXPECT_EQ(connection.Connect("", "127.0.0.1", port, &proxyFailed), 0);
    // No proxy is in use, so the failure must not be blamed on one.
    EXPECT_EQ(proxyFailed, 0);
    EXPECT_EQ(connection.IsConnected(), 0);
}

} // namespace
