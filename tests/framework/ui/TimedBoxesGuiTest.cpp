/*
 * Drives the countdown message box and the modeless notice through their real widgets, and checks
 * the answer, the seconds left, the layout, the opened links and the closes sent to the main
 * window. A shared fixture builds the application object, its folders and a main window, records
 * addresses instead of opening a browser, and shortens the countdown period. Modal boxes block the
 * caller, so the tests queue a step beforehand that runs inside the box's event loop. Notices
 * return at once, are found as children of the main window and finish their work when the queued
 * events are run.
 */
#include "framework/ui/TimedBoxes.h"

#include "Screenshot.h"
#include "SiteListFile.h"
#include "TempFolder.h"
#include "framework/BrowserOpener.h"
#include "framework/CGameApp.h"
#include "framework/Paths.h"
#include "framework/ui/CTimedMsgBox.h"
#include "framework/ui/CTimedNoticeBox.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main window: counts the closes the notices ask for.
class MainWindow : public QWidget
{
public:
    // A fixed geometry gives the notice a known window to be centred on.
    MainWindow() { setGeometry(100, 100, 800, 600); }
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        // Refusing the close keeps the window open, so one test can count several closes.
        event->ignore();
    }
};

// A dialog implementation that answers countdown boxes in place of the user.
class AnsweringDialogs : public UserDialogs
{
public:
    int MessageBox(void*, const std::string&, const std::string&, unsigned) override { return IDOK; }
    bool GetSaveFileName(void*, const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&) override
    {
        return false;
    }
    int AnswerTimedBox(void*, const std::string& text, const std::string& caption, unsigned style,
                       int& seconds) override
    {
        asked.push_back({text, caption, style, seconds});
        // The seconds are recorded first and then overwritten, so a test sees both what the box
        // was asked with and what is handed back to the caller.
        seconds = secondsLeft;
        return answer;
    }
    struct Asked {
        std::string text;
        std::string caption;
        unsigned style;
        int seconds;
    };
    std::vector<Asked> asked;
    int answer = IDOK;
    int secondsLeft = 4;
};

const std::string& Question() { return Gbk(u8"对方请求和棋，您是否同意？"); }

class TimedBoxes : public ::testing::Test
{
protected:
    TimedBoxes() : app("qnbe", 31310, 6, 1)
    {
        // The boxes take their caption from this window title, which the tests compare with later.
        GbkCopyField(app.Launch().windowTitle, sizeof app.Launch().windowTitle, Gbk(u8"中国象棋 - 新手一区"));
        app.Launch().userId = 1001;
        SetExecutableDirOverride(m_exe.Path());
        SetSystemDirOverride(m_system.Path());
        // ExePath names a lobby folder inside the platform folder, while the site list below lies
        // beside it under Share.
        WritePrivateProfileString("SYSTEM", "ExePath", (m_platform.Path() + "/lobby").c_str(), GetPlatformIniPath());
        m_platform.Write("Share/advert/domain.dat", SiteListBytes({"qnbe.net"}));
        // A fixed sign makes the complete opened address predictable.
        app.SetLobbySignSource([] { return std::string("s1gn"); });
        SetUrlOpenerHook([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        // Boxes left to run out would otherwise take their full count at the normal pace.
        CTimedBoxDialog::SetCountdownPeriodForTests(2);
        main.show();
    }
    // These settings outlive the fixture unless they are undone. The opener hook holds a pointer
    // to this object, and the dialog implementation a test installs is a local that is already
    // gone when this destructor runs.
    ~TimedBoxes() override
    {
        CTimedBoxDialog::SetCountdownPeriodForTests(0);
        SetUrlOpenerHook({});
        SetUserDialogs(nullptr);
        SetExecutableDirOverride("");
        SetSystemDirOverride("");
    }
    // Runs `step` on the modal box once it is up (from inside its event loop).
    static void WhenModalUp(std::function<void(CTimedMsgBox&)> step)
    {
        // Must be called before the box is shown: the timer fires only when an event loop runs,
        // which is the one inside the blocking call. The step is captured by copy because this
        // function has returned by then.
        QTimer::singleShot(0, [step] {
            auto* box = qobject_cast<CTimedMsgBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            step(*box);
        });
    }
    // Lets queued events (the notice's deletion, the close it posts) run.
    static void Settle()
    {
        // One event can post another, so a single pass may not be enough. Deferred deletions are
        // sent explicitly because processEvents alone does not deliver them when no outer event
        // loop is running.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A modal box started without waiting, for the tests that look at it.
    std::unique_ptr<CTimedMsgBox> Box(unsigned style, int seconds = 10)
    {
        // The box is returned before Start, so a test can still change the text, captions or sizes
        // that Start lays out.
        auto box = std::make_unique<CTimedMsgBox>(&main);
        box->m_text = Question();
        box->m_style = style;
        box->m_seconds = seconds;
        return box;
    }

    TempFolder m_exe;
    TempFolder m_system;
    TempFolder m_platform;
    CGameApp app;
    // Declared after app and therefore destroyed before it, together with any notice that is still
    // its child.
    MainWindow main;
    std::vector<std::string> opened;
};

TEST_F(TimedBoxes, UnansweredQuestionAnswersCancelAndLeavesNoSeconds)
{
    int seconds = 5;
    // Nobody answers, so the count runs from 5 to 0. Style 0x21 enables Cancel, and that makes
    // Cancel the answer at zero.
    EXPECT_EQ(ShowTimedMsgBox(&main, Question(), Gbk(u8"同意"), Gbk(u8"不同意"), &seconds, 0x21, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(seconds, 0);
}

TEST_F(TimedBoxes, StylesPickIconAndWhetherCancelCanBePressed)
{
    // The answer at zero follows the cancel column: 0x30 has Cancel disabled and ends with OK,
    // while 0x24 has it enabled and ends with Cancel. 0x24 is also the one style here without an
    // icon.
    struct Case {
        unsigned style;
        bool cancel;
        bool icon;
        int answerAtZero;
    } cases[] = {
        {0, false, true, IDOK},     {0x10, false, true, IDOK}, {0x30, false, true, IDOK},
        {0x41, true, true, IDCANCEL}, {0x21, true, true, IDCANCEL}, {0x24, true, false, IDCANCEL},
    };
    for (const Case& c : cases) {
        auto box = Box(c.style, 3);
        box->Start();
        EXPECT_EQ(box->CancelButton()->isEnabled(), c.cancel) << c.style;
        // The close box of the window counts as a way to cancel, so it is offered only when the
        // Cancel button is enabled.
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.cancel) << c.style;
        EXPECT_EQ(!box->IconStatic()->pixmap().isNull(), c.icon) << c.style;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("中国象棋 - 新手一区"));
        if (!c.cancel) {
            // Nobody can cancel: Esc and the close box do nothing.
            QTest::keyClick(box.get(), Qt::Key_Escape);
            box->close();
            EXPECT_TRUE(box->isVisible()) << c.style;
        }
        // The ticks are sent by hand. From 3 the first shows 2, the foreign timer id changes
        // nothing, the next leaves 1 and the last reaches 0, which hides the box and sets its
        // result.
        box->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN);
        EXPECT_EQ(box->CountdownStatic()->text(), QStringLiteral("2"));
        box->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN + 1); // another timer: no tick
        box->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN);
        EXPECT_TRUE(box->isVisible());
        box->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN);
        EXPECT_FALSE(box->isVisible()) << c.style;
        EXPECT_EQ(box->result(), c.answerAtZero) << c.style;
        // An id of 0 means that the countdown timer has been stopped.
        EXPECT_EQ(box->GetCountdownTimerId(), 0);
    }
}

TEST_F(TimedBoxes, EnterAndSpaceAreOkWhereverTheFocusIsEscIsCancel)
{
    struct Case {
        Qt::Key key;
        bool focusOnCancel;
        int answer;
    } cases[] = {{Qt::Key_Space, true, IDOK},
                 {Qt::Key_Return, true, IDOK},
                 {Qt::Key_Enter, false, IDOK},
                 {Qt::Key_Escape, false, IDCANCEL}};
    for (const Case& c : cases) {
        int seconds = 10;
        // The case is captured by copy because the step runs later, inside the box's event loop.
        WhenModalUp([c](CTimedMsgBox& box) {
            QWidget* target = &box;
            if (c.focusOnCancel) {
                // A focused push button normally takes Space as its own click, so this case proves
                // that the box turns the key into OK before Cancel can react.
                box.CancelButton()->setFocus();
                target = box.CancelButton();
            }
            QTest::keyClick(target, c.key);
        });
        EXPECT_EQ(ShowTimedMsgBox(&main, Question(), "", "", &seconds, 0x21, 0, 0, 0), c.answer) << c.key;
        // The key comes before the first tick, so the full count is handed back.
        EXPECT_EQ(seconds, 10);
    }
}

TEST_F(TimedBoxes, ButtonsAndCaptions)
{
    int seconds = 8;
    WhenModalUp([](CTimedMsgBox& box) {
        EXPECT_EQ(box.OkButton()->text(), QStringLiteral("同意"));
        EXPECT_EQ(box.CancelButton()->text(), QStringLiteral("取消")); // an empty caption keeps the template's
        EXPECT_EQ(box.CountdownStatic()->text(), QStringLiteral("8"));
        // One tick takes the count from 8 to 7, and the click then ends the box. The caller must
        // receive that 7, not the starting value.
        box.OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN);
        QTest::mouseClick(box.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ShowTimedMsgBox(&main, Question(), Gbk(u8"同意"), "", &seconds, 0x21, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(seconds, 7);
}

TEST_F(TimedBoxes, ZeroOrNegativeSecondsCountFromTen)
{
    // The replacement value is also written back: an immediate OK returns 10 seconds, not the 0 or
    // -3 passed in.
    for (int start : {0, -3}) {
        int seconds = start;
        WhenModalUp([](CTimedMsgBox& box) {
            EXPECT_EQ(box.CountdownStatic()->text(), QStringLiteral("10"));
            QTest::mouseClick(box.OkButton(), Qt::LeftButton);
        });
        EXPECT_EQ(ShowTimedMsgBox(&main, Question(), "", "", &seconds, 0x21, 0, 0, 0), IDOK);
        EXPECT_EQ(seconds, 10);
    }
    // Left to count down, such a box answers.
    int seconds = 0;
    // Style 0 disables Cancel, so running out means OK. All ten ticks have passed by then, which
    // leaves 0.
    EXPECT_EQ(ShowTimedMsgBox(&main, Question(), "", "", &seconds, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(seconds, 0);
}

TEST_F(TimedBoxes, LongTextGrowsTheBoxUnlessAnExtraSizeIsGiven)
{
    std::string longText;
    // Six repeats make the text too tall for the 47 pixels the text field has by default.
    for (int i = 0; i < 6; ++i)
        longText += Gbk(u8"由于您长时间没有开始游戏，系统将请您离开座位。");
    auto plain = Box(0);
    plain->m_text = longText;
    plain->Start();
    // 102 is the height of a box that did not grow. If the box came out 150 high, grown would be
    // 48, the OK button would move from 69 to 117 and the text field would grow from 47 to 95.
    const int grown = plain->height() - 102;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(plain->OkButton()->y(), 69 + grown);
    EXPECT_EQ(plain->TextStatic()->height(), 47 + grown);
    // The text is measured again at the field's own width with practically unlimited height,
    // independently of the box's own calculation.
    const QRect needed = plain->TextStatic()->fontMetrics().boundingRect(
        QRect(0, 0, plain->TextStatic()->width(), 10000), Qt::TextWordWrap, plain->TextStatic()->text());
    EXPECT_LE(needed.height(), plain->TextStatic()->height()); // the whole text shows
    SaveScreenshot(*plain, "timed-box-long-text");

    auto given = Box(0);
    given->m_text = longText;
    // Any extra size switches off the measuring. The 60 pixels go to the box (269 to 329), to the
    // text field (195 to 255) and to the position of the OK button (59 to 119).
    given->m_extraWidth = 60;
    given->Start();
    EXPECT_EQ(given->height(), 102); // not measured
    EXPECT_EQ(given->width(), 269 + 60);
    EXPECT_EQ(given->OkButton()->x(), 59 + 60);
    EXPECT_EQ(given->TextStatic()->width(), 195 + 60);
}

TEST_F(TimedBoxes, SingleButtonHidesCancelAndCentresOk)
{
    // A count of 1 lets a single tick finish the box.
    auto box = Box(0x41, 1);
    box->m_text = Gbk(u8"已赠送银子500两到游戏中!");
    box->m_singleButton = true;
    box->Start();
    EXPECT_FALSE(box->CancelButton()->isVisible());
    EXPECT_EQ(box->OkButton()->x(), (box->width() - box->OkButton()->width()) / 2);
    SaveScreenshot(*box, "timed-box-single-button");
    box->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN);
    EXPECT_EQ(box->result(), IDCANCEL); // Cancel is enabled, though not visible
}

TEST_F(TimedBoxes, Screenshots)
{
    // Must come before Start, so that the pictures show the same number on each run.
    CTimedBoxDialog::SetCountdownPeriodForTests(0); // the count stays where it starts
    auto question = Box(0x21);
    question->m_okCaption = Gbk(u8"同意");
    question->m_cancelCaption = Gbk(u8"不同意");
    question->Start();
    QCoreApplication::processEvents();
    SaveScreenshot(*question, "timed-box-question", true);
    auto warning = Box(0x30, 3);
    warning->m_text = Gbk(u8"与服务器的连接已断开，请稍后重新进入。");
    warning->Start();
    SaveScreenshot(*warning, "timed-box-warning");
    auto error = Box(0x10, 9);
    error->m_text = Gbk(u8"本房间最少需携带银子1000两\r\n您只携带了200两\r\n仍少了800两,是否从保险箱划银？");
    error->Start();
    SaveScreenshot(*error, "timed-box-error-lines");
}

TEST_F(TimedBoxes, LinkNoticeOpensOnceOnOkAndClosesTheMainWindow)
{
    int seconds = 10;
    ShowTimedNoticeLink(&main, Gbk(u8"本局游戏已经结束，是否查看成绩？"), Gbk(u8"查看成绩"), Gbk(u8"退出"),
                        "http://www.qnbe.net/score?id=7", 1, &seconds, 0x41, 0, 0, 0, 0);
    // The call has returned without waiting. The notice belongs to the main window, which is how
    // the test finds it.
    auto* notice = main.findChild<CTimedNoticeBox*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    // Centred on the main window (give or take the frame the platform draws around the window).
    EXPECT_LE((notice->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4);
    SaveScreenshot(*notice, "timed-notice-link");
    QTest::mouseClick(notice->OkButton(), Qt::LeftButton);
    // The pointer is still valid here, because the notice is deleted only when Settle sends the
    // deferred deletion. The second click must not open the link or close the window again.
    QTest::mouseClick(notice->OkButton(), Qt::LeftButton); // gone already: nothing more
    Settle();
    // The link already has a query, so the user id and sign are joined with "&". They are added
    // because signing was asked for and the host is on the site list.
    EXPECT_EQ(opened, std::vector<std::string>{"http://www.qnbe.net/score?id=7&uid=1001&sign=s1gn"});
    EXPECT_EQ(main.closes, 1);
    EXPECT_EQ(main.findChild<CTimedNoticeBox*>(), nullptr);
}

TEST_F(TimedBoxes, NoticeCancelOpensNothingYetClosesTheMainWindow)
{
    int seconds = 10;
    ShowTimedNoticeLink(&main, Question(), "", "", "http://www.qnbe.net/", 1, &seconds, 0x41, 0, 0, 0, 0);
    auto* notice = main.findChild<CTimedNoticeBox*>();
    ASSERT_NE(notice, nullptr);
    // Style 0x41 enables Cancel, so Esc ends the notice. The main window is closed whichever
    // button was chosen.
    QTest::keyClick(notice, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(main.closes, 1);
}

TEST_F(TimedBoxes, NoticeOfZeroSecondsCountsFromTenAndOpensOnlyWebLinks)
{
    // The https link reaches the opener unchanged. A file or javascript scheme, a bare path and a
    // command line open nothing, yet the main window is still asked to close.
    struct Case {
        const char* link;
        int sign;
        std::vector<std::string> opens;
    } cases[] = {
        {"https://evil.com/x", 1, {"https://evil.com/x"}}, // not a platform site: no sign
        {"file:///etc/passwd", 1, {}},
        {"javascript:alert(1)", 0, {}},
        {"/usr/bin/xterm", 0, {}},
        {"xterm -e 'rm -rf ~'", 0, {}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the records of the previous case must be cleared.
        opened.clear();
        main.closes = 0;
        int seconds = 0;
        ShowTimedNoticeLink(&main, Question(), "", "", c.link, c.sign, &seconds, 0, 0, 0, 1, 0);
        auto* notice = main.findChild<CTimedNoticeBox*>();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->CountdownStatic()->text(), QStringLiteral("10"));
        // Zero seconds was replaced by 10, so exactly ten ticks bring the notice to its answer.
        for (int i = 0; i < 10; ++i)
            notice->OnTimer(CTimedBoxDialog::TIMER_COUNTDOWN); // Cancel disabled: at 0 it is OK
        Settle();
        EXPECT_EQ(opened, c.opens) << c.link;
        EXPECT_EQ(main.closes, 1) << c.link;
    }
}

TEST_F(TimedBoxes, SeveralNoticesEachCloseTheMainWindow)
{
    TimedBox box;
    box.text = Question();
    box.style = 0x21;
    ShowTimedNotice(&main, box);
    ShowTimedNotice(&main, box);
    // The list is taken before the clicks, since each click starts the removal of one notice.
    const auto notices = main.findChildren<CTimedNoticeBox*>();
    ASSERT_EQ(notices.size(), 2);
    for (CTimedNoticeBox* notice : notices)
        QTest::mouseClick(notice->CancelButton(), Qt::LeftButton);
    Settle();
    // The closes are not merged: two notices send two, and the second arrives because the window
    // ignored the first.
    EXPECT_EQ(main.closes, 2);
}

TEST_F(TimedBoxes, AnsweredThroughTheDialogInterface)
{
    AnsweringDialogs dialogs;
    // From here on the installed object answers in place of the widgets, for both the message box
    // and the notice.
    SetUserDialogs(&dialogs);
    int seconds = 10;
    EXPECT_EQ(ShowTimedMsgBox(&main, Question(), "", "", &seconds, 0x21, 0, 0, 0), IDOK);
    EXPECT_EQ(seconds, 4);
    dialogs.answer = IDCANCEL;
    // The count is corrected before the interface is asked, so the object sees 10 and not -1.
    seconds = -1;
    EXPECT_EQ(ShowTimedMsgBox(&main, Question(), "", "", &seconds, 0x21, 0, 0, 0), IDCANCEL);
    ASSERT_EQ(dialogs.asked.size(), 2U);
    EXPECT_EQ(dialogs.asked[0].text, Question());
    EXPECT_EQ(dialogs.asked[0].caption, Gbk(u8"中国象棋 - 新手一区"));
    EXPECT_EQ(dialogs.asked[0].style, 0x21U);
    EXPECT_EQ(dialogs.asked[1].seconds, 10); // counted from 10

    dialogs.answer = IDOK;
    int noticeSeconds = 10;
    ShowTimedNoticeLink(&main, Question(), "", "", "http://qnbe.net/a", 0, &noticeSeconds, 0x41, 0, 0, 0, 0);
    auto* notice = main.findChild<CTimedNoticeBox*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()); // answered, never shown
    Settle();
    // Signing was not asked for, so the address stays as it was although its host is on the list.
    EXPECT_EQ(opened, std::vector<std::string>{"http://qnbe.net/a"});
    EXPECT_EQ(main.closes, 1);
}

}  // namespace
