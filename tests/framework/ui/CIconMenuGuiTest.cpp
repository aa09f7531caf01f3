/*
 * Exercises a menu tree in which each level keeps item records alongside the actions of a QMenu,
 * and checks that both stay in step at the same index. The fixture loads the player menu, whose
 * single top-level entry is the popup most tests work on. Operations by command start at any level
 * and search downwards, while operations by position touch only the level they are called on.
 * Showing a popup goes through a replaceable runner, which lets one test answer without a window
 * and another use the real QMenu.
 */
#include "framework/ui/CIconMenu.h"

#include "platform/Text.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The commands of a level in order (0 separators, -1 popups).
std::vector<int> Commands(const CIconMenu& menu)
{
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(menu.GetMenuItemCount()));
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        ids.push_back(menu.GetMenuItemID(i));
    return ids;
}

class IconMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use popup
        // without checking it for null.
        ASSERT_EQ(menu.LoadMenu(IDR_PLAYER_MENU), 1);
        popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
    }
    // The runner is shared by the whole program, and a test may install a lambda that captures its
    // locals by reference; resetting it keeps that lambda from being called after the test has
    // ended.
    void TearDown() override { SetPopupMenuRunner({}); }

    CIconMenu menu;
    // Points into the tree held by menu, so it must not be used after menu.DestroyMenu().
    CIconMenu* popup = nullptr;
};

TEST_F(IconMenuTest, PlayerMenuDefinition)
{
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetItemRecord(0)->flags, MF_BYPOSITION | MF_POPUP);
    EXPECT_EQ(Commands(*popup), (std::vector<int>{1900, 0, 1901, 0, 1902, 1903, 1904, 0, 1905}));
    EXPECT_EQ(popup->GetItemRecord(2)->text, U("详细信息"));
    EXPECT_EQ(popup->GetItemRecord(8)->GetTextA(), Gbk(u8"呼叫玩家"));
    EXPECT_TRUE(popup->GetItemRecord(1)->flags & MF_SEPARATOR);
    EXPECT_TRUE(popup->GetItemAction(1)->isSeparator());
    EXPECT_EQ(popup->GetQMenu()->actions().size(), 9);
    EXPECT_EQ(popup->GetItemAction(2)->text(), U("详细信息"));
    CIconMenu unknown;
    EXPECT_EQ(unknown.LoadMenu(999), 0);
    // The popup entry opens a level that the template never ends, so the whole template is
    // refused.
    EXPECT_EQ(unknown.LoadMenuTemplate({{MF_POPUP, 0, u8"open"}, {MF_STRING, 1, u8"never closed"}}), 0);
}

TEST_F(IconMenuTest, OperationsByCommandReachTheWholeTree)
{
    // From the top level, a command inside the popup is found and changed where it sits.
    int position = -1;
    EXPECT_EQ(menu.FindMenuForCommand(1903, &position), popup);
    // The position counts separators and is relative to the level found: 1900, 0, 1901, 0, 1902
    // take 0 to 4, so 1903 is at 5. A failed search sets it to -1.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(menu.FindMenuForCommand(4242, &position), nullptr);
    EXPECT_EQ(position, -1);

    EXPECT_EQ(menu.SetMenuText(1900, U("小明(阿明)"), MF_BYCOMMAND), 1);
    EXPECT_EQ(popup->GetItemAction(0)->text(), U("小明(阿明)"));
    // The new item goes in front of the named command: 1950 takes index 5 and 1903 moves to 6.
    EXPECT_EQ(menu.InsertIconMenu(1903, U("新"), MF_BYCOMMAND, 1950), 1);
    EXPECT_EQ(Commands(*popup), (std::vector<int>{1900, 0, 1901, 0, 1902, 1950, 1903, 1904, 0, 1905}));
    EXPECT_EQ(popup->GetQMenu()->actions().indexOf(popup->GetItemAction(5)), 5);
    EXPECT_EQ(menu.InsertIconMenu(4242, U("x"), MF_BYCOMMAND, 1951), 0);

    const IconImageList portraits = {QPixmap(16, 16), QPixmap(16, 16)};
    const QString name = U("名字");
    // Image number 1 is recorded as source 0.
    EXPECT_EQ(menu.ModifyIconMenu(&name, 1900, &portraits, 1), 1);
    EXPECT_EQ(popup->GetItemRecord(0)->imageSource, 0);
    EXPECT_FALSE(popup->GetItemAction(0)->icon().isNull());
    EXPECT_EQ(popup->GetItemAction(0)->text(), name);
    // A null text keeps the current one, while a null image list clears the icon and sets the
    // source back to -1.
    EXPECT_EQ(menu.ModifyIconMenu(nullptr, 1900, nullptr, 0), 1);
    EXPECT_EQ(popup->GetItemRecord(0)->imageSource, -1);
    EXPECT_TRUE(popup->GetItemAction(0)->icon().isNull());
    EXPECT_EQ(popup->GetItemAction(0)->text(), name);

    // A command found nowhere adds no stray record: by-position operations still meet their own items.
    EXPECT_EQ(menu.ModifyIconMenu(&name, 4242, nullptr, 0), 0);
    // Nine loaded items plus 1950, which also pushed 1905 from position 8 to 9.
    EXPECT_EQ(popup->GetMenuItemCount(), 10);
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(popup->SetMenuText(9, U("最后"), MF_BYPOSITION), 1);
    EXPECT_EQ(popup->GetItemRecord(9)->command, 1905);
    EXPECT_EQ(popup->GetItemAction(9)->text(), U("最后"));

    EXPECT_EQ(menu.RemoveIconMenu(1950, MF_BYCOMMAND), 1);
    EXPECT_EQ(menu.RemoveIconMenu(1950, MF_BYCOMMAND), 0);
    EXPECT_EQ(Commands(*popup), (std::vector<int>{1900, 0, 1901, 0, 1902, 1903, 1904, 0, 1905}));
}

TEST_F(IconMenuTest, OperationsByPositionStayInTheirLevel)
{
    // With nine items the valid positions are 0 to 8, so the count itself is already out of range.
    // A position of -1 is refused here, but for an insertion it means the end of the level.
    EXPECT_EQ(popup->SetMenuText(popup->GetMenuItemCount(), U("x"), MF_BYPOSITION), 0);
    EXPECT_EQ(popup->SetMenuText(-1, U("x"), MF_BYPOSITION), 0);
    EXPECT_EQ(popup->RemoveIconMenu(9, MF_BYPOSITION), 0);
    EXPECT_EQ(popup->InsertIconMenu(0, U("首"), MF_BYPOSITION, 1800), 1);
    EXPECT_EQ(popup->InsertIconMenu(-1, U("尾"), MF_BYPOSITION, 1801), 1);
    EXPECT_EQ(popup->InsertIconMenu(1, QString(), MF_BYPOSITION, 0), 1); // command 0: a separator
    EXPECT_EQ(Commands(*popup), (std::vector<int>{1800, 0, 1900, 0, 1901, 0, 1902, 1903, 1904, 0, 1905, 1801}));

    // Two items of one command: removing the second by position takes its own record, not the first one's.
    EXPECT_EQ(popup->AppendIconMenu(U("甲"), MF_STRING, 1777), 1);
    EXPECT_EQ(popup->AppendIconMenu(U("乙"), MF_STRING, 1777), 1);
    // The level held 12 items, so the two new ones sit at 12 and 13 and last is 13. After the
    // removal 12 is the end; the next append fills 13 again, which makes last valid for the later
    // checks.
    const int last = popup->GetMenuItemCount() - 1;
    EXPECT_EQ(popup->RemoveIconMenu(last, MF_BYPOSITION), 1);
    EXPECT_EQ(popup->GetItemRecord(last - 1)->text, U("甲"));
    EXPECT_EQ(popup->GetItemAction(last - 1)->text(), U("甲"));

    // Both items of a command are changed.
    popup->AppendIconMenu(U("丙"), MF_STRING, 1777);
    const QString both = U("同");
    EXPECT_EQ(menu.ModifyIconMenu(&both, 1777, nullptr, 0), 1);
    EXPECT_EQ(popup->GetItemRecord(last - 1)->text, both);
    EXPECT_EQ(popup->GetItemRecord(last)->text, both);

    // Removing the popup by position takes its whole level with it.
    auto sub = std::make_unique<CIconMenu>();
    // Each level is filled before it is moved into its parent, because the move gives up the
    // pointer. Command 1601 ends up two levels below popup.
    sub->AppendIconMenu(U("深"), MF_STRING, 1600);
    auto subSub = std::make_unique<CIconMenu>();
    subSub->AppendIconMenu(U("更深"), MF_STRING, 1601);
    sub->AppendIconMenu(U("下级"), MF_STRING, std::move(subSub));
    EXPECT_EQ(popup->AppendIconMenu(U("子菜单"), MF_STRING, std::move(sub)), 1);
    int position = -1;
    EXPECT_NE(menu.FindMenuForCommand(1601, &position), nullptr);
    EXPECT_EQ(popup->RemoveIconMenu(popup->GetMenuItemCount() - 1, MF_BYPOSITION), 1);
    EXPECT_EQ(menu.FindMenuForCommand(1601, &position), nullptr);
    EXPECT_EQ(menu.FindMenuForCommand(1600, &position), nullptr);

    menu.DestroyMenu();
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST_F(IconMenuTest, DefaultItemIsBoldAndChecksAndGreyingShow)
{
    popup->SetDefaultItem(1901);
    EXPECT_TRUE(popup->GetItemAction(2)->font().bold());
    EXPECT_FALSE(popup->GetItemAction(0)->font().bold());
    // There is one default per level: choosing 1900 takes the bold font off 1901.
    popup->SetDefaultItem(1900);
    EXPECT_FALSE(popup->GetItemAction(2)->font().bold());
    EXPECT_TRUE(popup->GetItemAction(0)->font().bold());

    // The return value is the previous state, not success: 0 for an item that was enabled, then
    // MF_GRAYED when it is enabled again. CheckMenuItem follows the same rule and answers -1 for
    // an unknown command.
    EXPECT_EQ(menu.EnableMenuItem(1905, MF_BYCOMMAND | MF_GRAYED), 0);
    EXPECT_FALSE(popup->GetItemAction(8)->isEnabled());
    EXPECT_EQ(menu.EnableMenuItem(1905, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_TRUE(popup->GetItemAction(8)->isEnabled());
    EXPECT_EQ(menu.CheckMenuItem(1902, MF_BYCOMMAND | MF_CHECKED), 0);
    EXPECT_TRUE(popup->GetItemAction(4)->isChecked());
    EXPECT_EQ(menu.CheckMenuItem(4242, MF_CHECKED), -1);
    // State flags passed on insertion take effect at once, without separate check or enable calls.
    EXPECT_EQ(popup->InsertIconMenu(0, U("已选"), MF_BYPOSITION | MF_CHECKED | MF_GRAYED, 1700), 1);
    EXPECT_TRUE(popup->GetItemAction(0)->isChecked());
    EXPECT_FALSE(popup->GetItemAction(0)->isEnabled());
}

TEST_F(IconMenuTest, PopupIsAnsweredByTheRunner)
{
    CIconMenu* seen = nullptr;
    SetPopupMenuRunner([&](CIconMenu& shown, const QPoint& at, QWidget*) {
        seen = &shown;
        EXPECT_EQ(at, QPoint(12, 34));
        // Index 2 holds 1901, and whatever the runner returns becomes the result of
        // TrackPopupMenu.
        return shown.GetMenuItemID(2);
    });
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 12, 34, nullptr), 1901);
    EXPECT_EQ(seen, popup);
}

TEST_F(IconMenuTest, RealPopupAnsweredWithTheKeyboard)
{
    // The default runner shows the QMenu; the test picks the third enabled item with the keyboard.
    popup->EnableMenuItem(1900, MF_BYCOMMAND | MF_GRAYED);
    // TrackPopupMenu does not return until the popup closes, so the key presses are queued first
    // and run inside its event loop. Greyed 1900 and the separators are skipped: the first Down
    // reaches 1901, the second 1902.
    QTimer::singleShot(50, [] {
        QWidget* shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr);
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 100, 100, nullptr), 1902);
    QTimer::singleShot(50, [] {
        if (QWidget* shown = QApplication::activePopupWidget())
            QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Closing the popup with Escape chooses nothing, which is reported as command 0.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 100, 100, nullptr), 0);
}

} // namespace
