// Notifications pushed by the independent Python game server (tests/peer/gameserver.py) over real TCP on
// 127.0.0.1 reach the router the way the frame hands them on: from the notify thread's queue, with the body and
// its length as the socket delivered them.
#include "HexText.h"
#include "NotifyFakes.h"
#include "PeerProcess.h"
#include "RecordImage.h"
#include "TempFolder.h"
#include "framework/CGameNotify.h"
#include "framework/NotifyIds.h"
#include "platform/ExecutableDir.h"
#include "platform/Resolver.h"
#include "platform/Text.h"
#include "platform/ThreadQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RouterPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetResolverHook(ResolveLoopbackOnly);
        SetExecutableDirOverride(folder.Path());
        app.Launch().userId = 1001;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 0;
        app.Seats()[0].userId = 1001;
        app.SetUiLink(&frame);
        ASSERT_TRUE(peer.Start("tests/peer/gameserver.py", "{}", {"--module", "catalogue"}));
        app.connection.InitCodec();
        app.connection.SetNotifyThread(queue.GetId());
        int proxyFailed = 0;
        ASSERT_EQ(app.connection.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 1);
        ASSERT_TRUE(peer.WaitFor({"\"event\":\"greeting\""}));
    }
    void TearDown() override
    {
        app.SetUiLink(nullptr);
        app.connection.Disconnect();
        SetResolverHook({});
        SetExecutableDirOverride("");
    }

    // The server pushes a notification; the next message of the queue goes to the router as the frame hands it.
    void PushAndRoute(int id, const RecordImage& body)
    {
        ASSERT_TRUE(peer.Control(R"({"actions": [{"op": "send", "kind": 1, "code": )" + std::to_string(id) +
                                 R"(, "data_hex": ")" + HexText(body.Bytes()) + R"("}]})"));
        ThreadMessage m;
        ASSERT_TRUE(queue.WaitMessage(m, 5000));
        ASSERT_EQ(m.message, WM_NETMESSAGE);
        auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
        ASSERT_NE(post, nullptr);
        ASSERT_EQ(post->message.Code(), static_cast<std::uint32_t>(id));
        ASSERT_EQ(static_cast<std::size_t>(post->message.length), body.Size());
        notify.OnGameNotify(static_cast<int>(post->message.Code()), post->message.data.get(),
                            static_cast<std::size_t>(post->message.length));
    }

    TempFolder folder;
    CallLog log;
    NotifyTestApp app{log};
    FakeFrame frame{log};
    CGameNotify notify{app};
    PeerProcess peer;
    ThreadQueue queue;
};

} // namespace

TEST_F(RouterPeer, APlayerSitsDownAndTheStayEnds)
{
    RecordImage enter(136 + 28);
    enter.Int(0, 1006).Int(12, 3).Int(16, 3).Int(24, 2).Text(36, Gbk(u8"新来的")).Int(84, 800);
    ASSERT_NO_FATAL_FAILURE(PushAndRoute(NTF_USER_ENTER_TABLE, enter));
    EXPECT_EQ(app.Seats()[3].userId, 1006);
    EXPECT_EQ(app.GetSeatPlayerName(3), Gbk(u8"新来的"));
    EXPECT_EQ(app.Seats()[3].silver, 800);
    EXPECT_EQ(log, (CallLog{"chat.OnUserEnterTable 1006", "list.AddPlayer 1006", "table.OnUserEnterTable 1006"}));

    // The end of the stay: the link is closed first, then the notice with its address comes up.
    log.clear();
    RecordImage closed(32 + 64);
    closed.Text(32, Gbk(u8"比赛结束|http://127.0.0.1/score"));
    ASSERT_NO_FATAL_FAILURE(PushAndRoute(NTF_SESSION_CLOSED, closed));
    EXPECT_EQ(app.connection.IsConnected(), 0);
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"eof\""})) << "the server saw no close";
    ASSERT_EQ(frame.notices.size(), 1u);
    EXPECT_EQ(frame.notices[0].text, Gbk(u8"比赛结束"));
    EXPECT_EQ(frame.notices[0].link, "http://127.0.0.1/score");
}
