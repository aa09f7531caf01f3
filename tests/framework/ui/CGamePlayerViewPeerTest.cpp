// Calling a player from the player list's menu, against the independent Python game server with its request
// catalogue (tests/peer/gameserver.py --module catalogue) over real TCP on 127.0.0.1: the server records the
// call's body as it arrived.
#include "framework/ui/CGamePlayerView.h"

#include "PaneFixture.h"
#include "PeerProcess.h"
#include "framework/ui/CChatRichEdit.h"
#include "framework/ui/CGameChatView.h"
#include "framework/ui/CIconMenu.h"
#include "framework/ui/CSortListCtrl.h"
#include "platform/Resolver.h"
#include "platform/ThreadQueue.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QApplication& Gui()
{
    static int argc = 1;
    static char name[] = "player-view-peer-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(PlayerViewPeer, ACallFromTheMenuReachesTheServerAndShowsInTheChat)
{
    Gui();
    SetResolverHook(ResolveLoopbackOnly);
    PaneEnvironment env;
    env.FillTable();
    env.app.Launch().roomId = 5;
    PeerProcess peer;
    ASSERT_TRUE(peer.Start("tests/peer/gameserver.py", "{}", {"--module", "catalogue"}));
    ThreadQueue queue;
    CGameConnection connection(env.app);
    connection.InitCodec();
    connection.SetNotifyThread(queue.GetId());
    int proxyFailed = 0;
    ASSERT_EQ(connection.Connect("", "127.0.0.1", peer.Port(), &proxyFailed), 1);
    env.app.connection = &connection;

    CGameChatView chat(&env.app);
    chat.OnInitialUpdate();
    env.link.chat = &chat;
    CGamePlayerView view(&env.app);
    view.resize(480, 200);
    view.OnViewEnter();
    view.show();
    SetPopupMenuRunner([](CIconMenu&, const QPoint&, QWidget*) { return ID_PLAYER_CALL; });
    CSortListCtrl& list = *view.GetList();
    view.OnContextMenu(list.viewport()->mapToGlobal(list.visualItemRect(list.topLevelItem(1)).center()));
    SetPopupMenuRunner({});

    // Own user 1001 (0x3e9), room 5, table 2, chair 0, the called user 2002 (0x7d2) in chair 1, the rest zero.
    const std::string body = "e9030000" "05000000" "02000000" "00000000" "d2070000" "01000000" + std::string(32, '0');
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":201200", "\"wanted\":0", "\"length\":40",
                              "\"data_hex\":\"" + body + "\""},
                             5000));
    EXPECT_TRUE(chat.GetDisplay()->toPlainText().contains(QString::fromUtf8(u8"楚河汉界呼叫 棋圣")));
    env.link.chat = nullptr;
    env.app.connection = nullptr;
    connection.Disconnect();
    SetResolverHook({});
}

} // namespace
