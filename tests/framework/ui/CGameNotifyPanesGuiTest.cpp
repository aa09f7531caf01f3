// The notification router with the real chat pane and player list: notifications of players sitting down and
// leaving, and of a watcher leaving, change the application's seats, the rows of the list and the lines of the
// chat, with the panes reached the way the router reaches them (the frame's hooks).
#include "../RecordImage.h"
#include "PaneFixture.h"
#include "Screenshot.h"
#include "framework/CGameNotify.h"
#include "framework/NotifyIds.h"
#include "framework/ui/CChatRichEdit.h"
#include "framework/ui/CGameChatView.h"
#include "framework/ui/CGamePlayerView.h"
#include "framework/ui/CSortListCtrl.h"
#include "framework/ui/QtPortraitLists.h"
#include "platform/Text.h"

#include <QApplication>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

// The frame as the router sees it: the two panes as its hooks.
class RouterLink : public PaneLink
{
public:
    ChatViewHooks* GetChatViewHooks() override { return chat; }
    PlayerViewHooks* GetPlayerViewHooks() override { return list; }
    CGamePlayerView* list = nullptr;
};

class RouterPanes : public ::testing::Test
{
protected:
    RouterPanes() : chat(&env.app, &window), list(&env.app, &window)
    {
        AttachQtDisplay(env.app);
        env.FillTable();
        env.app.ReloadSeatPortraits();
        link.chat = &chat;
        link.list = &list;
        env.link.chat = &chat;
        env.app.SetUiLink(&link);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(&list);
        layout->addWidget(&chat);
        window.resize(760, 260);
        chat.OnInitialUpdate();
        chat.SetFaceDir(ShippedFaceDir());
        list.OnInitialUpdate();
        window.show();
        list.OnViewEnter();
        QApplication::processEvents();
    }
    ~RouterPanes() override
    {
        env.app.SetUiLink(&env.link);
        env.link.chat = nullptr;
    }

    std::vector<int> RowUsers() const
    {
        std::vector<int> users;
        users.reserve(static_cast<std::size_t>(list.GetList()->GetItemCount()));
        for (int i = 0; i < list.GetList()->GetItemCount(); ++i)
            users.push_back(static_cast<int>(list.GetList()->GetItemData(i)));
        return users;
    }
    void Route(int id, const RecordImage& body) { notify.OnGameNotify(id, body.Data(), body.Size()); }

    PaneEnvironment env;
    RouterLink link;
    QWidget window;
    CGameChatView chat;
    CGamePlayerView list;
    CGameNotify notify{env.app};
};

} // namespace

TEST_F(RouterPanes, PlayersComeAndGoInTheListAndTheChat)
{
    ASSERT_EQ(RowUsers(), (std::vector<int>{kOwnId, kRivalId, kWatcherId}));

    RecordImage enter(136);
    enter.Int(0, 2003).Int(12, 2).Int(16, 2).Int(24, 1).Text(36, Gbk(u8"后来者")).Int(92, 1500);
    Route(NTF_USER_ENTER_TABLE, enter);
    EXPECT_EQ(env.app.Seats()[2].userId, 2003);
    EXPECT_EQ(RowUsers(), (std::vector<int>{kOwnId, kRivalId, 2003, kWatcherId}));

    Route(NTF_WATCHER_LEAVE, RecordImage(4).Int(0, kWatcherId));
    EXPECT_EQ(env.app.Watchers()[0].userId, 0); // the list cleared the slot
    EXPECT_EQ(RowUsers(), (std::vector<int>{kOwnId, kRivalId, 2003}));

    Route(NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, kRivalId).Int(4, 1).Int(28, 2));
    EXPECT_EQ(env.app.Seats()[1].userId, 0);
    EXPECT_EQ(RowUsers(), (std::vector<int>{kOwnId, 2003}));

    // A cut body and a bad chair change nothing.
    Route(NTF_USER_LEAVE_TABLE, RecordImage(31).Int(0, 2003).Int(4, 2));
    Route(NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, 2003).Int(4, 9).Int(28, 2));
    EXPECT_EQ(RowUsers(), (std::vector<int>{kOwnId, 2003}));

    QApplication::processEvents();
    const QString shown = chat.GetDisplay()->toPlainText();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(u8"后来者进入第3桌"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(u8"观棋不语退出旁观"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(u8"棋圣离开第3桌"))) << shown.toStdString();
    SaveScreenshot(window, "router-panes");
}
