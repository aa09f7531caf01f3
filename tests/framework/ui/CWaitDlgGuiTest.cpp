/*
 * Checks a small wait window with an animated bar, from the global calls that show and hide it
 * down to its pixels. Those calls reach the window through a registered sink: directly on the UI
 * thread, and as a posted event from other threads. Timer handlers are mostly called by hand, so
 * the tests need not wait for real seconds. The sink and the fast timer setting are global, so the
 * fixture takes both back at its end.
 */
#include "framework/ui/CWaitDlg.h"

#include "Screenshot.h"
#include "ScriptedLink.h"
#include "TempFolder.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/WaitText.h"
#include "framework/ui/CWaitBar.h"
#include "framework/ui/WaitCursor.h"
#include "platform/BusyCursor.h"
#include "platform/Text.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Packs red lowest, the reverse of qRgb: Rgb(1, 2, 3) is 0x030201. Arguments have to lie between 0
// and 255, or they spill into the next channel.
constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

std::vector<std::uint32_t> Bands(const CWaitBar& bar)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < CWaitBar::kBands; ++i)
        out.push_back(bar.GetBandColor(i));
    return out;
}

// Counts the paints the window gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the window, so counting does not stop it from painting.
        return false;
    }
};

// A request that blocks: records how often the wait window was painted before it waits.
class BlockingLink : public ScriptedLink<CGameConnection>
{
public:
    BlockingLink(CGameApp& app, PaintCounter& counter) : ScriptedLink<CGameConnection>(app), m_counter(counter) {}
    int SendRequest(const MsgContext* context, const NetMessage* request, NetMessage* response, int* timedOut,
                    int timeoutMs, std::uint32_t e, std::uint32_t c, int crc, const char* host, int port) override
    {
        // Has to come before the base call, since paints made during or after the request would
        // not show that the window was ready in time.
        paintsBeforeWaiting = m_counter.paints;
        return ScriptedLink<CGameConnection>::SendRequest(context, request, response, timedOut, timeoutMs, e, c, crc,
                                                          host, port);
    }
    // Stays -1 if no request is sent, so the check for at least one paint fails in that case too.
    int paintsBeforeWaiting = -1;

private:
    // A reference, so the counter has to outlive the link.
    PaintCounter& m_counter;
};

class WaitWindow : public ::testing::Test
{
protected:
    WaitWindow()
    {
        // Called by hand to set the window up before it becomes the sink for texts.
        window.OnInitDialog("");
        SetWaitTextSink(&window);
    }
    ~WaitWindow() override
    {
        // Runs before the window member is destroyed, so later texts cannot reach a dead window.
        SetWaitTextSink(nullptr);
        CWaitDlg::SetFastAutoHideForTests(false);
    }
    CWaitDlg window;
};

TEST(WaitBar, BandsFadeFromThePeakToTheBackground)
{
    CWaitBar bar(nullptr);
    bar.SetColors(CWaitDlg::kDefaultBarForeground, CWaitDlg::kDefaultBarBackground);
    EXPECT_EQ(Bands(bar), (std::vector<std::uint32_t>{Rgb(115, 148, 65), Rgb(92, 122, 52), Rgb(69, 96, 39),
                                                      Rgb(46, 70, 26), Rgb(69, 96, 39), Rgb(92, 122, 52)}));
    // A light peak on a dark ground (positive steps) stops at the ground's channel.
    bar.SetColors(Rgb(200, 10, 100), Rgb(20, 10, 90));
    EXPECT_EQ(Bands(bar), (std::vector<std::uint32_t>{Rgb(20, 10, 91), Rgb(80, 10, 94), Rgb(140, 10, 97),
                                                      Rgb(200, 10, 100), Rgb(140, 10, 97), Rgb(80, 10, 94)}));
    // Equal colours give a step of 0 and six equal bands.
    bar.SetColors(Rgb(7, 8, 9), Rgb(7, 8, 9));
    EXPECT_EQ(Bands(bar), std::vector<std::uint32_t>(6, Rgb(7, 8, 9)));
}

TEST(WaitBar, RotatesOneBandPerTickEitherWay)
{
    CWaitBar bar(nullptr);
    bar.SetColors(CWaitDlg::kDefaultBarForeground, CWaitDlg::kDefaultBarBackground);
    const std::vector<std::uint32_t> start = Bands(bar);
    // The handler is called directly; the bar has no parent and is not shown here.
    bar.OnTimer(CWaitBar::TIMER_ROTATE);
    std::vector<std::uint32_t> up = start;
    // Over reverse iterators this moves the bands one place up, and the last one comes round to
    // the front. The peak goes from band 3 to band 4.
    std::rotate(up.rbegin(), up.rbegin() + 1, up.rend());
    EXPECT_EQ(Bands(bar), up);
    EXPECT_EQ(bar.GetBandColor(4), CWaitDlg::kDefaultBarForeground); // the light moved on
    // With 0 the bands turn the other way, so one more tick brings back the starting order.
    bar.m_direction = 0;
    bar.OnTimer(CWaitBar::TIMER_ROTATE);
    EXPECT_EQ(Bands(bar), start);
    bar.OnTimer(CWaitBar::TIMER_ROTATE + 1); // another timer: nothing
    EXPECT_EQ(Bands(bar), start);
}

TEST_F(WaitWindow, FramelessCentredWithoutInputAndAnimatedWhileShown)
{
    // Setting the window up does not show it; the first text does.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(window.size(), QSize(311, 68));
    EXPECT_EQ(window.Bar()->geometry(), QRect(8, 48, 296, 14));
    EXPECT_FALSE(window.Bar()->IsRunning());
    ShowWaitText(Gbk(u8"正在连接游戏服务器......"), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Bar()->IsRunning());
    EXPECT_EQ(window.TextStatic()->text(), QStringLiteral("正在连接游戏服务器......"));
    EXPECT_EQ(window.GetAutoHideTimerId(), 0); // no seconds: no auto-hide
    // A QDialog normally closes on Escape, so staying open is behaviour of this window that has to
    // be kept.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()); // Enter and Esc do not close it
    SaveScreenshot(window, "wait-window", true);
    ShowWaitText("", 0);
    EXPECT_FALSE(window.isVisible());
    // The animation stops together with the window instead of running on unseen.
    EXPECT_FALSE(window.Bar()->IsRunning());
}

TEST_F(WaitWindow, AutoHideByTimer100)
{
    // Asks for 15 seconds but does not wait for them: the timer handler is called by hand below.
    EXPECT_EQ(ShowWaitTextFor(Gbk(u8"正在打开http://www.qnbe.net/..."), 15), 1);
    EXPECT_EQ(window.GetAutoHideTimerId(), CWaitDlg::TIMER_AUTOHIDE);
    window.OnTimer(1); // not the auto-hide timer
    EXPECT_TRUE(window.isVisible());
    window.OnTimer(CWaitDlg::TIMER_AUTOHIDE);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.GetAutoHideTimerId(), 0);

    // Hidden while the timer runs: when it fires later nothing shows.
    CWaitDlg::SetFastAutoHideForTests(true); // seconds count as milliseconds
    ShowWaitTextFor("a", 20);
    ShowWaitText("", 0);
    // Hiding by hand leaves the timer running, so its id goes back to 0 later, when it fires. The
    // 5000 is an upper limit in milliseconds, not a fixed wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.GetAutoHideTimerId() == 0; }, 5000)); // it fired
    EXPECT_FALSE(window.isVisible());
    // A text without seconds shown while an earlier auto-hide runs goes when that one fires.
    ShowWaitTextFor("b", 20);
    // Replaces the text but neither stops nor restarts the timer begun for "b".
    ShowWaitText("c", 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.TextStatic()->text(), QStringLiteral("c"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window.isVisible(); }, 5000));
    EXPECT_EQ(window.GetAutoHideTimerId(), 0);
}

TEST_F(WaitWindow, TextsFromOtherThreadsReachTheWindow)
{
    // Widgets may be touched on the UI thread alone, so the text has to be posted. After join()
    // the event is sure to be queued, and one round of processEvents delivers it.
    std::thread([] { ShowWaitTextFor(Gbk(u8"与服务器的连接已断开"), 0); }).join();
    EXPECT_FALSE(window.isVisible()); // not yet: it comes as an event
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.TextStatic()->text(), QStringLiteral("与服务器的连接已断开"));
    std::thread([] { ShowWaitText("", 0); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WaitWindow, PaintedBeforeTheUiThreadBlocksInARequest)
{
    InstallWaitCursor();
    PaintCounter counter;
    window.installEventFilter(&counter);
    ShowWaitText(Gbk(u8"正在进入房间......"), 1);
    QCoreApplication::processEvents();
    // Forgets the paints caused by showing the window. What is counted from here on has to come
    // from the request itself, as no events are processed in between.
    counter.paints = 0;
    CGameApp app("qnbe", 31310, 6, 1);
    BlockingLink link(app, counter);
    std::string text;
    int length = 0, code = 0;
    std::unique_ptr<std::uint8_t[]> data;
    EXPECT_EQ(link.CallServer(text, 201140, length, nullptr, code, data, 1), 1);
    EXPECT_GE(link.paintsBeforeWaiting, 1); // painted at once, with no event handled
    SetBusyCursor(nullptr);
    // The counter is a local and is destroyed before the window it watches.
    window.removeEventFilter(&counter);
}

TEST_F(WaitWindow, SkinBackgroundAndBarColours)
{
    TempFolder skin;
    // Without colour keys: the default green bar, no picture, the button face.
    const std::string plain = skin.Write("plain/skin.ini", "[BitmapResource]\r\nCommDlgBK=missing.bmp\r\n");
    window.OnSkinReload(plain);
    EXPECT_TRUE(window.Background().isNull());
    EXPECT_EQ(window.Bar()->GetForeground(), CWaitDlg::kDefaultBarForeground);
    EXPECT_EQ(window.Bar()->GetBackground(), CWaitDlg::kDefaultBarBackground);

    QImage picture(207, 45, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 45);
    gradient.setColorAt(0, QColor(250, 238, 210));
    gradient.setColorAt(1, QColor(214, 182, 128));
    painter.fillRect(picture.rect(), gradient);
    // Finishes the painting before the image is saved.
    painter.end();
    const std::string wood =
        skin.Write("wood/skin.ini", "[BitmapResource]\r\nCommDlgBK=comm.bmp\r\n[CommColors]\r\nWaitBarfg=120 40 20\r\n"
                                    "WaitBarbg=240 220 180\r\n");
    // Saved after the ini file, whose writing creates the folder; QImage::save does not create
    // one.
    ASSERT_TRUE(picture.save(QString::fromStdString(skin.Path() + "/wood/comm.bmp"), "BMP"));
    window.OnSkinReload(wood);
    EXPECT_EQ(window.GetSkinIniPath(), wood);
    EXPECT_EQ(window.Background().size(), QSize(207, 45));
    EXPECT_EQ(window.Bar()->GetForeground(), Rgb(120, 40, 20));
    EXPECT_EQ(window.Bar()->GetBackground(), Rgb(240, 220, 180));
    ShowWaitText(Gbk(u8"正在打开http://www.qnbe.net/skin/qn..."), 1);
    QCoreApplication::processEvents();
    SaveScreenshot(window, "wait-window-skin");
    // The background is stretched over the whole window.
    const QImage shot = window.grab().toImage();
    // Near the top the red of the first gradient colour has to appear, near the bottom the green
    // of the second. A 45 pixel picture drawn unstretched from the top would not reach the lower
    // probe in a window 68 pixels high. The margins allow for scaling.
    EXPECT_NEAR(shot.pixelColor(2, 2).red(), 250, 6);
    EXPECT_NEAR(shot.pixelColor(2, shot.height() - 3).green(), 182, 8);
    ShowWaitText("", 0);

    // A picture outside the skin folder is not read.
    for (const char* name : {"../wood/comm.bmp", "/etc/passwd", "x/../../wood/comm.bmp"}) {
        const std::string ini = skin.Write("bad/skin.ini", std::string("[BitmapResource]\r\nCommDlgBK=") + name + "\r\n");
        window.OnSkinReload(ini);
        EXPECT_TRUE(window.Background().isNull()) << name;
    }
}

TEST_F(WaitWindow, ShippedSkins)
{
    for (const char* name : {"skin1", "skin2"}) {
        // Adjacent literals join at compile time, so QNBE_SOURCE_DIR has to be a string literal.
        window.OnSkinReload(std::string(QNBE_SOURCE_DIR "/resources/skins/") + name + "/skin.ini");
        EXPECT_FALSE(window.Background().isNull()) << name;
        ShowWaitText(Gbk(u8"正在连接游戏服务器......"), 1);
        QCoreApplication::processEvents();
        SaveScreenshot(window, std::string("wait-window-") + name, true);
    }
    ShowWaitText("", 0);
}

} // namespace
