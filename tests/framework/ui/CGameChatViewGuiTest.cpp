/*
 * Drives the chat pane from both sides: typed text, keys and clicks as a player gives them, and
 * raw records passed to its hooks as the game does. A recording application keeps what would be
 * sent, and its link object keeps opened addresses and appended lines, so tests compare those
 * lists with the text in the display. The pane reads the time from the fixture's clock, which
 * tests move by hand to fall inside or outside the sending interval. Pages open on another thread,
 * so the tests that click links wait for its signal before they go on.
 */
#include "framework/ui/CGameChatView.h"

#include "PaneFixture.h"
#include "../RecordImage.h"
#include "Screenshot.h"
#include "framework/ChatLines.h"
#include "framework/ui/CChatRichEdit.h"
#include "framework/ui/CFaceWnd.h"
#include "framework/ui/CGameSkinManager.h"
#include "framework/ui/CSkinButton.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class ChatPane : public ::testing::Test
{
protected:
    // The pane gets a clock that reads now. For this reason env and now are declared before view:
    // they are built before it and destroyed after it.
    ChatPane() : view(&env.app, nullptr, [this] { return now; })
    {
        env.FillTable();
        env.link.chat = &view;
        view.resize(420, 260);
        view.OnInitialUpdate();
        view.SetFaceDir(ShippedFaceDir());
        view.SetFaceButtonBitmap(152);
        view.show();
        QApplication::processEvents();
    }
    // Runs before the members are destroyed, so env.link does not keep a pointer to a pane that is
    // gone.
    ~ChatPane() override { env.link.chat = nullptr; }

    QLineEdit& Edit() { return *view.GetInputBox()->lineEdit(); }
    // Types the text as a Linux input method delivers it: one committed string.
    void Type(const QString& text)
    {
        Edit().clear();
        Edit().setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&Edit(), &event);
    }
    // Each entry starts with its audience, "all:" for a text sent with Enter and "others:" for one
    // the pane echoes itself; the GBK text or face tag follows.
    std::vector<std::string>& Sent() { return env.app.recorder.sent; }
    QString Shown() { return view.GetDisplay()->toPlainText(); }
    // Waits for the browser thread of a click that was let through.
    void WaitForBrowser() { ASSERT_TRUE(env.link.browserDone.Wait(5000)); }
    // Clicks the display where the text stands.
    void ClickText(const QString& text)
    {
        CChatRichEdit& display = *view.GetDisplay();
        // The plain text has one character for each cursor position, line ends and pictures
        // included, so an index in it serves as a position. The first occurrence counts, and it
        // has to be in the visible part, since the click goes to viewport coordinates.
        const int at = display.toPlainText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        QTextCursor cursor(display.document());
        // One further than the start, so that the click falls inside the text and not on its left
        // edge.
        cursor.setPosition(at + 1);
        const QPoint point = display.cursorRect(cursor).center();
        QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
    }

    PaneEnvironment env;
    // Milliseconds; the value moves only when a test adds to it.
    std::uint32_t now = 100000;
    CGameChatView view;
};

TEST_F(ChatPane, EnterSendsEscapeOpensThePickerAndTheFloodRuleHoldsSendsBack)
{
    Type(QString::fromUtf8(u8"你好"));
    QTest::keyClick(&Edit(), Qt::Key_Return);
    ASSERT_EQ(Sent(), (std::vector<std::string>{"all:" + Gbk(u8"你好")}));
    EXPECT_TRUE(Edit().text().isEmpty());
    EXPECT_EQ(view.GetInputBox()->count(), 1);
    EXPECT_EQ(view.GetInputBox()->itemText(0), QString::fromUtf8(u8"你好"));
    EXPECT_TRUE(Shown().isEmpty()); // no local echo for a text to all

    // Within two seconds nothing goes out, the text stays in the box; a face neither.
    now += 1999;
    Type(QStringLiteral("again"));
    QTest::keyClick(&Edit(), Qt::Key_Return);
    view.SendFace(3);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Edit().text(), QStringLiteral("again"));
    // The first text went out at 100000. The pane refused at 101999 and accepts at 102000, so the
    // interval is exactly 2000, and a refused attempt does not start it anew.
    now += 1;
    QTest::keyClick(&Edit(), Qt::Key_Enter);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], "all:again");
    // The history keeps every text sent, repeats included.
    now += 5000;
    Type(QStringLiteral("again"));
    QTest::keyClick(&Edit(), Qt::Key_Return);
    // One entry for 你好 and two for "again"; the refused attempt left none of its own.
    EXPECT_EQ(view.GetInputBox()->count(), 3);
    // An empty box sends nothing and does not start the interval.
    now += 5000;
    QTest::keyClick(&Edit(), Qt::Key_Return);
    EXPECT_EQ(Sent().size(), 3u);

    // Escape opens the face picker as the face button does.
    EXPECT_EQ(view.GetFacePicker(), nullptr);
    QTest::keyClick(&Edit(), Qt::Key_Escape);
    ASSERT_NE(view.GetFacePicker(), nullptr);
    EXPECT_TRUE(view.GetFacePicker()->isVisible());
}

TEST_F(ChatPane, TypedTextIsGbkOfAtMost61BytesAndTheEchoSendShowsIt)
{
    // An emoji from the input method becomes "?"; 40 characters are cut to 30 (60 bytes).
    Type(QString::fromUtf8(u8"好棋😀"));
    view.SendChatEcho();
    // Each of these characters takes two GBK bytes. Thirty make 60, and one more would need 62
    // where 61 are allowed, so the odd byte stays unused and no character is cut in half.
    Type(QString(40, QChar(0x8C61)));
    // Without this step the second send would fall into the two-second interval and be held back.
    now += 2000;
    view.SendChatEcho();
    ASSERT_EQ(Sent().size(), 2u);
    // SendChatEcho addresses the others and writes the player's own line itself, unlike Enter,
    // which sends to all and shows nothing.
    EXPECT_EQ(Sent()[0], "others:" + Gbk(u8"好棋") + "?");
    EXPECT_EQ(Sent()[1].size(), std::string("others:").size() + 60);
    EXPECT_TRUE(Shown().contains(QString::fromUtf8(u8"我说：好棋?")));
}

TEST_F(ChatPane, TheFacePickerOffersTheFolderInAGridAtTheFaceButton)
{
    QTest::mouseClick(view.GetFaceButton(), Qt::LeftButton);
    CFaceWnd* picker = view.GetFacePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    // 31 faces (face 0, the system notice's mark, is not offered): four rows of ten cells.
    ASSERT_EQ(picker->GetFaceCount(), 31);
    // Cells are 24 pixels square, so ten columns and four rows give 240 by 96. Index 30, the last
    // one, opens the fourth row at (0, 72).
    EXPECT_EQ(picker->size(), QSize(240, 96));
    for (int i : {0, 9, 10, 30}) {
        EXPECT_EQ(picker->GetFaceNumber(i), i + 1);
        EXPECT_EQ(picker->GetFaceButton(i)->geometry(), QRect((i % 10) * 24, (i / 10) * 24, 24, 24));
    }
    EXPECT_FALSE(picker->GetFaceButton(0)->toolTip().isEmpty());
    // Its bottom-right corner sits at the face button's top-right corner.
    const QPoint corner = view.GetFaceButton()->mapToGlobal(QPoint(view.GetFaceButton()->width(), 0));
    // bottomRight names the last pixel inside the rectangle, one short of its outer edge in both
    // directions; hence the added point.
    EXPECT_EQ(picker->geometry().bottomRight() + QPoint(1, 1), corner);
    SaveScreenshot(*picker, "chat-face-picker", true);

    // A click outside hides it and sends nothing; the face button shows it again.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(Sent().empty());
    // Stands in for a click on the face button, by way of its command id.
    view.OnCommand(CGameChatView::kFaceButtonId);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(view.GetFacePicker(), picker); // made once, kept

    // A click on a face hides it, sends the face to the others and echoes it.
    QTest::mouseClick(picker->GetFaceButton(11), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    // Index 11 holds face 12, because the offered numbers start at 1.
    ASSERT_EQ(Sent(), (std::vector<std::string>{"others:<><z=12>"}));
    const QTextDocument& doc = *view.GetDisplay()->document();
    // A picture leaves no readable text, so the echo is proved by an image format somewhere in the
    // document.
    bool image = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            image = image || it.fragment().charFormat().isImageFormat();
    EXPECT_TRUE(image);
    EXPECT_TRUE(Shown().contains(QString::fromUtf8(u8"我说：")));
}

TEST_F(ChatPane, OnlyFacesNamedByANumberFrom1To999AreOfferedAndEachSendsItsNumber)
{
    const std::filesystem::path shipped = ShippedFaceDir();
    // All files are copies of one valid picture, so the name alone decides: 0 and 1000 are out of
    // range, 07 has a leading zero, and 12a and notes are not numbers.
    for (const char* name : {"0.bmp", "7.bmp", "12a.bmp", "300.bmp", "1000.bmp", "07.bmp", "notes.txt"})
        std::filesystem::copy_file(shipped / "5.bmp", std::filesystem::path(env.platform.Path()) / name);
    view.SetFaceDir(env.platform.Path() + "/");
    view.OnCommand(CGameChatView::kFaceButtonId);
    CFaceWnd* picker = view.GetFacePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetFaceCount(), 2);
    // The order is numeric; sorted as text, 300 would come before 7.
    EXPECT_EQ(picker->GetFaceNumber(0), 7);
    EXPECT_EQ(picker->GetFaceNumber(1), 300);
    // Two faces need one row, yet the grid keeps the full width of ten cells.
    EXPECT_EQ(picker->size(), QSize(240, 24));
    EXPECT_TRUE(picker->GetFaceButton(0)->toolTip().isEmpty()); // no face.ini: no tooltips
    QTest::mouseClick(picker->GetFaceButton(1), Qt::LeftButton);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"others:<><z=300>"}));
}

TEST_F(ChatPane, LayoutPutsTheInputRowUnderTheDisplayWithASquareFaceButton)
{
    for (QSize size : {QSize(420, 260), QSize(180, 90), QSize(900, 700)}) {
        view.resize(size);
        QApplication::processEvents();
        // The height of the input box sets the whole row. Were it 24 in the pane of 420 by 260,
        // the display would take 420 by 236, the box 396 by 24, and the button the square left in
        // the corner.
        const int r = view.GetInputBox()->height();
        ASSERT_GT(r, 0);
        EXPECT_EQ(view.GetDisplay()->geometry(), QRect(0, 0, size.width(), size.height() - r));
        EXPECT_EQ(view.GetInputBox()->geometry(), QRect(0, size.height() - r, size.width() - r, r));
        EXPECT_EQ(view.GetFaceButton()->geometry(), QRect(size.width() - r, size.height() - r, r, r));
    }
    // Without the button the box takes the full width. No events are processed before the checks,
    // so the call has to lay the pane out by itself.
    view.ShowFaceButton(0);
    const int r = view.GetInputBox()->height();
    EXPECT_EQ(view.GetInputBox()->geometry(), QRect(0, 900 - 900 + view.height() - r, view.width(), r));
    EXPECT_EQ(view.GetFaceButton()->size(), QSize(0, 0));
}

TEST_F(ChatPane, EnteringShowsTheWelcomeAndStartsTheNotice)
{
    // The fixture has already shown the pane, but its input box stays hidden until the view is
    // entered.
    EXPECT_FALSE(view.GetInputBox()->isVisible());
    view.OnViewEnter();
    EXPECT_TRUE(view.GetInputBox()->isVisible());
    EXPECT_EQ(env.link.noticeDownloads, 1);
    EXPECT_TRUE(Shown().contains(QString::fromUtf8(u8"欢迎来到象棋新手一区\n 您的位置：楚河汉界 第3桌")));
}

TEST_F(ChatPane, HooksWriteTheirLinesAndLotteryAndSystemLinesGoThroughTheApplication)
{
    // Records are filled by byte offset; in a chat record the sender's id is at 0 and the text at
    // 48.
    RecordImage chat(112);
    chat.Int(0, kRivalId).Text(48, Gbk(u8"<s=5000,c=255,e=bl,l=http://x.cn>大字"));
    view.OnUserChat(chat.Data(), chat.Size());
    // With 47 bytes the record ends before the text at 48 begins, so it must add no line to the
    // text compared below.
    RecordImage shortChat(47);
    view.OnUserChat(shortChat.Data(), shortChat.Size());
    view.OnWatcherEnter(env.app.Watchers()[0]);
    RecordImage call(40);
    // The caller is at 0 and the player called at 16; the expected line names them in that order.
    call.Int(0, kRivalId).Int(16, kOwnId);
    view.OnPlayerCalled(call.Data(), call.Size());
    RecordImage notice(80);
    notice.Text(16, Gbk(u8"今晚八点维护"));
    view.OnSystemNotice(notice.Data(), notice.Size());
    EXPECT_EQ(Shown(), QString::fromUtf8(u8" 棋圣说：大字\n 观棋不语进入旁观 \n 棋圣呼叫 楚河汉界\n【系统】今晚八点维护\n"));
    // Four lines are on display but only one was recorded here, so the chat, watcher and call
    // lines do not take the way through the application's link.
    ASSERT_EQ(env.link.appended.size(), 1u);
    EXPECT_EQ(env.link.appended[0], SystemNoticeLine(notice.Data(), notice.Size()));
    // A player's mark-up keeps its colour and bold but is at most 300 twips and never a link.
    const QTextBlock first = view.GetDisplay()->document()->begin();
    // Guards the loop: if the fragment were missing, the expectations inside would not run and the
    // test would pass without having checked anything.
    bool checked = false;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text() != QString::fromUtf8(u8"大字"))
            continue;
        checked = true;
        EXPECT_EQ(f.charFormat().fontPointSize(), 15.0);
        EXPECT_EQ(f.charFormat().foreground().color(), QColor(255, 0, 0));
        EXPECT_FALSE(f.charFormat().isAnchor());
    }
    EXPECT_TRUE(checked);
}

TEST_F(ChatPane, LinkClicksOpenWebAddressesOnlyAndSignOnlyForTheAllowedSites)
{
    // The lines cover a link with the p effect on a permitted site, one with p elsewhere, two
    // whose schemes are not web schemes, and a bare www address left to the detector.
    view.AppendLinkText(Gbk(u8"<notify><e=ulp,c=16711680,l=http://www.qnbe.net/act?id=3>活动页<>\r\n"
                            u8"<e=ulp,l=http://evil.example/take>领奖<>\r\n"
                            u8"<e=ul,l=file:///etc/passwd>本地文件<>\r\n"
                            u8"<e=ul,l=javascript:alert(1)>脚本<>\r\n"
                            u8"<s=2400>大号公告<> 详见 www.qnbe.net/help\r\n"));
    // Only this path shows links and text above 300 twips; the pane goes back to its limits afterwards.
    EXPECT_EQ(view.GetDisplay()->GetSizeCeiling(), 300);
    EXPECT_FALSE(view.GetDisplay()->LinksAllowed());
    EXPECT_FALSE(view.GetDisplay()->AutoUrlEnabled());

    ClickText(QString::fromUtf8(u8"活动页"));
    // Waiting after each click keeps the list of opened addresses in the order of the clicks.
    WaitForBrowser();
    ClickText(QString::fromUtf8(u8"领奖"));
    WaitForBrowser();
    ClickText(QStringLiteral("www.qnbe.net/help"));
    WaitForBrowser();
    // Clears a signal that the opened pages may have left, which would end the wait below at once
    // and make it look as if a page had opened.
    env.link.browserDone.Reset();
    ClickText(QString::fromUtf8(u8"本地文件"));
    ClickText(QString::fromUtf8(u8"脚本"));
    // Passed in directly, with a text no link was shown under. The text itself is then taken as
    // the address, and as it is no web address, nothing opens.
    view.OnLinkClick("/usr/bin/xterm");
    EXPECT_FALSE(env.link.browserDone.Wait(300)); // refused before any browser thread starts
    // Only the first address gains the user id and sign, having both the p effect and a permitted
    // site. The second has the effect alone, and the third merely gets a scheme in front.
    EXPECT_EQ(env.Opened(), (std::vector<std::string>{"http://www.qnbe.net/act?id=3&uid=1001&sign=S1GN",
                                                      "http://evil.example/take", "http://www.qnbe.net/help"}));
}

TEST_F(ChatPane, ScreenshotsInBothSkinsAtSmallAndLargeSizes)
{
    CGameSkinManager manager(env.exe / "xq.ini", QNBE_BINARY_DIR "/app/");
    ASSERT_EQ(manager.LoadSkin(), 1);
    // The content is written once, before the loop, so each skin and size shows the same lines.
    view.OnViewEnter();
    RecordImage chat(112);
    chat.Int(0, kRivalId).Text(48, Gbk(u8"这步炮二平五走得好！"));
    view.OnUserChat(chat.Data(), chat.Size());
    view.OnWatcherEnter(env.app.Watchers()[0]);
    RecordImage box(28);
    box.Int(0, kOwnId).Int(8, 2).Int(12, 300).Int(16, 700).Int(20, 100);
    view.OnSafeBoxNotice(box.Data(), box.Size());
    now += 5000;
    view.SendFace(7);
    view.AppendLinkText(Gbk(u8"<notify><s=240,c=16711680,e=b>本周象棋大赛火热报名中<>\r\n"
                            u8"<e=ul,c=16711680,l=http://www.qnbe.net/match>点此报名<>\r\n"));
    // Stays unsent, so that the pictures show a filled input box.
    Type(QString::fromUtf8(u8"谢谢，承让了"));
    for (const auto& [index, skinIni] : manager.GetInstalledSkins()) {
        const std::string folder = std::filesystem::path(skinIni).parent_path().filename().string();
        // The loop may come to the skin loaded above, which needs no switch; for another one the
        // switch has to succeed, or its picture would show the wrong skin.
        if (!manager.IsCurrentSkin(skinIni))
            ASSERT_EQ(manager.SwitchSkin(skinIni), 1);
        for (QSize size : {QSize(260, 170), QSize(520, 360)}) {
            view.resize(size);
            QApplication::processEvents();
            // Folder name and width go into the file name, so the two sizes of a skin do not
            // overwrite each other. The pictures are not compared with anything.
            SaveScreenshot(view, "chat-pane-" + folder + "-" + std::to_string(size.width()), true);
        }
    }
}

} // namespace
