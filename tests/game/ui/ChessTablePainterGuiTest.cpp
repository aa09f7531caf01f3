// The table's painting from its model with the shipped skins: the clocks' digits where the model places them,
// read back pixel by pixel while the clock runs tick by tick; the turn, ready and setting marks; the figures cut to
// their portraits; the waiting strip's dots one after the other; the QR card hidden until toggled; and a picture
// of a seated table in each skin, at 1:1 and at twice the pixel ratio.
#include "ClockReading.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "framework/ui/CGameSkinManager.h"
#include "framework/ui/SkinLib.h"
#include "game/ChessTableModel.h"
#include "game/TableLayout.h"
#include "game/ui/ChessTablePainter.h"
#include "platform/Text.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

const std::string kAppDir = QNBE_BINARY_DIR "/app/";
constexpr ViewSize kClient{1000, 724};
// The large board in a 1000 x 724 view.
constexpr ViewRect kBoard{337, 43, 912, 681};

struct Table {
    TempFolder home;
    CGameSkinManager skins{home / "xq.ini", kAppDir};
    ChessTableModel model;
    ChessTablePainter painter;
    TableLayout layout;

    explicit Table(std::int32_t optionsB = 0, const std::string& skin = "skin1")
    {
        EXPECT_EQ(skins.LoadSkin(), 1);
        const std::string ini = kAppDir + "skins/" + skin + "/skin.ini";
        if (!skins.IsCurrentSkin(ini))
            EXPECT_EQ(skins.SwitchSkin(ini), 1);
        model.SetRoomFlags(0, optionsB);
        model.InitPanels(0);
        painter.LoadTableImages(skins, kAppDir, model.IsRanked());
        Relayout();
    }
    void Relayout()
    {
        layout = TableLayout::Compute(kBoard, kClient, painter.LevelImageSize(), painter.LogoImageSize());
    }
    void Seat(int side, int userId, const char8_t* name, int gender, const char8_t* title = u8"")
    {
        PanelPlayer p;
        p.userId = userId;
        p.name = Gbk(name);
        p.gender = gender;
        p.rankTitle = Gbk(title);
        p.hasRank = title[0] != 0;
        model.SetPlayer(side, p);
        painter.LoadPortrait(side, -1, gender, "", kAppDir);
    }
    QImage Paint(bool gameInProgress = true, qreal ratio = 1) const
    {
        QImage image(QSize(kClient.width, kClient.height) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != 1);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QImage board = skinppGetBitmapRes("QPLarge").toImage();
        painter.PaintTable(p, model, layout, kClient, gameInProgress,
                           [&](QPainter& q) { q.drawImage(QPoint(kBoard.left, kBoard.top), board); });
        return image;
    }
};

std::string ClockText(const QImage& shot, const Table& t, int side)
{
    // Reads the clock back: which digit shows at each of the model's places.
    std::string text = TotalClockText(shot, t.painter.Digits(), t.layout.totalClock[side]);
    text += ' ';
    const ClockDigits countdown = t.model.CountdownClockDigits(side);
    for (int i = 0; i < countdown.count; ++i)
        text += DigitAt(shot, t.painter.Digits(), t.layout.countdown[side].left + countdown.cells[i].x,
                        t.layout.countdown[side].top);
    return text;
}

} // namespace

TEST(ChessTablePainter, ClockDigitsFollowTheRunningClock)
{
    Table t;
    t.Seat(0, 11, u8"楚河棋手", 0);
    t.Seat(1, 12, u8"汉界小将", 1);
    t.model.StartClocks(601, 11);
    ASSERT_FALSE(t.painter.Digits().isNull());
    EXPECT_EQ(ClockText(t.Paint(), t, 1), "1001 11");
    EXPECT_EQ(ClockText(t.Paint(), t, 0), "1001 11");
    // The own clock runs, tick by tick, into its countdown; the other side's stands.
    std::vector<std::string> seen;
    bool begins = false;
    for (int tick = 0; tick < 602; ++tick) {
        t.model.TickClock(1, begins);
        if (tick == 0 || tick >= 598)
            seen.push_back(ClockText(t.Paint(), t, 1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1000 11", "0002 11", "0001 11", "0000 11", "0000 10"}));
    EXPECT_EQ(ClockText(t.Paint(), t, 0), "1001 11");
    t.model.SetCountdown(1, 9);
    EXPECT_EQ(ClockText(t.Paint(), t, 1), "0000 9");
    t.model.SetCountdown(1, 100);
    EXPECT_EQ(ClockText(t.Paint(), t, 1), "0000 100");
    t.model.SetTotal(1, 3600 + 62);
    EXPECT_EQ(ClockText(t.Paint(), t, 1), "0102 100");
}

TEST(ChessTablePainter, RankedCountdownShowsWhatTheModelHolds)
{
    Table t(0x20000000);
    t.Seat(0, 11, u8"楚河棋手", 0, u8"一级棋士");
    t.Seat(1, 12, u8"汉界小将", 1, u8"三级大师");
    t.model.StartClocks(300, 60);
    const ChessTableModel before = t.model;
    const QImage shot = t.Paint();
    EXPECT_EQ(ClockText(shot, t, 0), "0500 15");
    EXPECT_EQ(ClockText(shot, t, 1), "0500 15");
    EXPECT_EQ(t.model.Panel(0).countdownSeconds, before.Panel(0).countdownSeconds);
    SaveScreenshotImage(shot, "chess-table-ranked-skin1");
}

TEST(ChessTablePainter, MarksAndPortraits)
{
    Table t;
    t.Seat(0, 11, u8"楚河棋手", 0);
    t.Seat(1, 12, u8"汉界小将", 1);
    const QImage plain = t.Paint(false);
    t.model.SetReadyMark(0, 1);
    t.model.SetSettingMark(1, 1);
    t.model.ShowTurnMark(1, 1);
    const QImage marked = t.Paint(false);
    auto region = [](const QImage& img, const ViewRect& r) { return img.copy(r.left, r.top, r.Width(), r.Height()); };
    // The ready and setting ribbons at the portraits' top-left corners, the turn mark in its seat.
    const ViewRect ribbon0{t.layout.portrait[0].left, t.layout.portrait[0].top, t.layout.portrait[0].left + 30,
                           t.layout.portrait[0].top + 40};
    const ViewRect ribbon1{t.layout.portrait[1].left, t.layout.portrait[1].top, t.layout.portrait[1].left + 30,
                           t.layout.portrait[1].top + 40};
    EXPECT_NE(region(plain, ribbon0), region(marked, ribbon0));
    EXPECT_NE(region(plain, ribbon1), region(marked, ribbon1));
    EXPECT_NE(region(marked, ribbon0), region(marked, ribbon1)) << "ready and setting ribbons differ";
    EXPECT_NE(region(plain, t.layout.turnMark[1]), region(marked, t.layout.turnMark[1]));
    EXPECT_EQ(region(plain, t.layout.turnMark[0]), region(marked, t.layout.turnMark[0]));
    // Own side plays Red: the Red cell; as Black, the other cell.
    t.model.InitPanels(1);
    t.model.ShowTurnMark(1, 1);
    EXPECT_NE(region(marked, t.layout.turnMark[1]), region(t.Paint(false), t.layout.turnMark[1]));

    // The figures: the male and female defaults differ, and each shows within its portrait only.
    EXPECT_FALSE(t.painter.Portrait(0).isNull());
    EXPECT_NE(region(plain, t.layout.portrait[0]), region(plain, t.layout.portrait[1]));
    EXPECT_GE(t.painter.PortraitOffset(0), 0);
}

TEST(ChessTablePainter, FigureOfAnotherSizeIsReplacedByTheDefault)
{
    Table t;
    TempFolder platform;
    const std::string folder = platform / "Share/Image/Character/7";
    std::filesystem::create_directories(folder);
    QImage wrong(100, 200, QImage::Format_ARGB32);
    wrong.fill(Qt::red);
    ASSERT_TRUE(wrong.save(QString::fromStdString(folder + "/135x270.png")));
    t.painter.LoadPortrait(0, 7, 1, platform.Path() + "/", kAppDir);
    t.painter.LoadPortrait(1, 3, 1, platform.Path() + "/", kAppDir); // no file: the default
    EXPECT_EQ(t.painter.Portrait(0).size(), QSize(135, 270));
    EXPECT_EQ(t.painter.Portrait(0), t.painter.Portrait(1));

    QImage right(135, 270, QImage::Format_ARGB32);
    right.fill(Qt::transparent);
    for (int y = 100; y < 160; ++y)
        for (int x = 0; x < 135; ++x)
            right.setPixel(x, y, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(right.save(QString::fromStdString(folder + "/135x270.png")));
    t.painter.LoadPortrait(0, 7, 1, platform.Path() + "/", kAppDir);
    EXPECT_EQ(t.painter.PortraitOffset(0), 70) << "a 60-row figure centred in the 120 rows shown";
}

TEST(ChessTablePainter, NamesOnlyForSeatedPlayers)
{
    Table t;
    const QImage empty = t.Paint(false);
    t.Seat(1, 0, u8"无人", 0); // user id 0: nobody sits there
    const ViewRect& name = t.layout.name[1];
    auto region = [&](const QImage& img) { return img.copy(name.left, name.top, name.Width(), name.Height()); };
    EXPECT_EQ(region(empty), region(t.Paint(false)));
    t.Seat(1, 12, u8"汉界小将", 0);
    EXPECT_NE(region(empty), region(t.Paint(false)));
}

TEST(ChessTablePainter, WaitingStripAndQrCard)
{
    Table t;
    const ViewRect& strip = t.layout.waiting;
    auto region = [](const QImage& img, const ViewRect& r) { return img.copy(r.left, r.top, r.Width(), r.Height()); };
    const QImage none = t.Paint(false);
    t.model.SetWaiting(true);
    std::vector<QImage> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(region(t.Paint(false), strip));
        t.model.AdvanceWaitingFrame();
    }
    EXPECT_NE(frames[0], region(none, strip));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_NE(frames[2], frames[3]);
    EXPECT_EQ(region(t.Paint(true), strip), region(none, strip)) << "not while a game clock runs";
    SaveScreenshotImage(t.Paint(false), "chess-table-waiting-skin1");

    EXPECT_FALSE(t.painter.IsQrShown()) << "a freshly loaded card is hidden";
    const QImage hidden = t.Paint(false);
    t.painter.ToggleQrCode();
    EXPECT_TRUE(t.painter.IsQrShown());
    EXPECT_NE(region(hidden, t.layout.qr), region(t.Paint(false), t.layout.qr));
    t.painter.ToggleQrCode();
    EXPECT_EQ(region(hidden, t.layout.qr), region(t.Paint(false), t.layout.qr));
}

TEST(ChessTablePainter, SeatedTableInEverySkin)
{
    for (const char* skin : {"skin1", "skin2"}) {
        SCOPED_TRACE(skin);
        Table t(0, skin);
        t.Seat(0, 11, u8"楚河棋手", 0);
        t.Seat(1, 12, u8"汉界小将一二三四五六", 1);
        t.model.StartClocks(20 * 60, 30);
        t.model.SetTotal(0, 17 * 60 + 42);
        t.model.ShowTurnMark(1, 1);
        EXPECT_TRUE(t.painter.HasCloth());
        const QImage shot = t.Paint();
        EXPECT_EQ(ClockText(shot, t, 0), "1742 30");
        SaveScreenshotImage(shot, std::string("chess-table-") + skin);
        SaveScreenshotImage(t.Paint(true, 2), std::string("chess-table-") + skin + "@2x");
    }
}
