/*
 * Checks how a splitter paints its bars and borders in the different bar styles. The tests give
 * the palette roles, bitmaps and panes distinct colours, grab the whole splitter into an image and
 * compare single pixels, so a wrong source shows up as a wrong colour. Bar positions come from the
 * splitter handles, not from fixed numbers. The bitmaps, colours and style are kept by the
 * splitter between grabs, so a test that runs through several styles sets its bitmaps anew before
 * each one.
 */
#include "framework/ui/CSkinSplitterWnd.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSplitterHandle>

#include <gtest/gtest.h>

namespace {

// A tile whose every pixel differs, so a probe tells which tile pixel landed where.
QPixmap PatternTile(int w, int h, int blue)
{
    // Red carries the column and green the row: pixel (2, 3) is qRgb(60, 120, blue). Up to 9
    // columns and 7 rows the values stay below 256. The blue value tells one tile from another.
    QImage tile(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tile.setPixel(x, y, qRgb(30 * x, 40 * y, blue));
    return QPixmap::fromImage(tile);
}

QWidget* Pane(QColor colour)
{
    auto* pane = new QWidget;
    QPalette p = pane->palette();
    p.setColor(QPalette::Window, colour);
    pane->setPalette(p);
    // Without this a plain child widget leaves its background to its parent, and the splitter's
    // colour would show through the pane. The pane has no parent yet; addWidget makes the splitter
    // its owner.
    pane->setAutoFillBackground(true);
    return pane;
}

// Holds three white panes with two bars between them. The Window colour (1, 2, 3) occurs nowhere
// else, so finding it means that nothing was painted over the splitter's background.
class SplitterTest : public ::testing::Test
{
protected:
    SplitterTest() : splitter(Qt::Horizontal)
    {
        QPalette p = splitter.palette();
        p.setColor(QPalette::Window, QColor(1, 2, 3));
        p.setColor(QPalette::Button, QColor(200, 200, 200));
        p.setColor(QPalette::Dark, QColor(100, 100, 100));
        p.setColor(QPalette::Light, QColor(250, 250, 250));
        splitter.setPalette(p);
        splitter.setAutoFillBackground(true);
        splitter.addWidget(Pane(Qt::white));
        splitter.addWidget(Pane(Qt::white));
        splitter.addWidget(Pane(Qt::white));
        splitter.resize(307, 120);
        splitter.setSizes({100, 97, 100});
        splitter.show();
    }
    QImage Shot() { return splitter.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Handle 0 exists in a QSplitter but stays hidden, so the visible bars are numbers 1 and 2.
    QRect Bar(int i) const { return splitter.handle(i)->geometry(); }

    CSkinSplitterWnd splitter;
};

TEST_F(SplitterTest, BarsAreFivePixelsAndPanesSitInsideAOnePixelBorder)
{
    EXPECT_EQ(Bar(1).width(), CSkinSplitterWnd::kBarWidth);
    EXPECT_EQ(splitter.widget(0)->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(splitter.GetBarStyle(), 0);
}

TEST_F(SplitterTest, Style2TilesAnchoredInSplitterCoordinatesAcrossBars)
{
    const QPixmap vertical = PatternTile(7, 5, 9);
    // The second tile has blue 99 instead of 9, so a bar painted with the wrong bitmap fails at
    // its first pixel.
    splitter.SetBarBitmaps(vertical, PatternTile(3, 3, 99));
    splitter.SetBarStyle(2);
    const QImage shot = Shot();
    const QImage tile = vertical.toImage();
    // Guards the test itself. If both bars began at the same tile column, the loop could not tell
    // one shared origin from a fixed start offset in each bar.
    ASSERT_NE(Bar(1).left() % 7, Bar(2).left() % 7); // the two bars start at different tile columns
    for (int i = 1; i <= 2; ++i) {
        const QRect bar = Bar(i);
        // The tile column follows from the splitter's own x: a bar pixel at x = 100 has to show
        // column 100 % 7 = 2, wherever its bar begins.
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                ASSERT_EQ(shot.pixel(x, y), tile.pixel(x % 7, y % 5)) << "bar " << i << " at " << x << "," << y;
    }
    // No pane borders in style 2: the splitter's own margin keeps its background.
    EXPECT_EQ(shot.pixel(0, 60), qRgb(1, 2, 3));
}

TEST_F(SplitterTest, BarsWiderThanTallTakeTheHorizontalBitmap)
{
    // Stacks its panes, which makes the bar wide and flat. The fixture's own splitter plays no
    // part in this test.
    CSkinSplitterWnd rows(Qt::Vertical);
    rows.addWidget(Pane(Qt::white));
    rows.addWidget(Pane(Qt::white));
    rows.resize(90, 101);
    rows.show();
    const QPixmap horizontal = PatternTile(6, 4, 77);
    rows.SetBarBitmaps(PatternTile(2, 2, 1), horizontal);
    rows.SetBarStyle(2);
    const QImage shot = rows.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage tile = horizontal.toImage();
    const QRect bar = rows.handle(1)->geometry();
    // The bitmap is expected to follow from the bar's shape, so the shape is confirmed before any
    // pixel is compared.
    ASSERT_GT(bar.width(), bar.height());
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x)
            ASSERT_EQ(shot.pixel(x, y), tile.pixel(x % 6, y % 4)) << x << "," << y;
}

TEST_F(SplitterTest, EachStyleDrawsItsBarsAndBorders)
{
    splitter.SetBarColor(0x2040C0); // COLORREF: red 0xC0, green 0x40, blue 0x20
    const QRgb barColour = qRgb(0xC0, 0x40, 0x20);
    const QPixmap grip = PatternTile(2, 2, 55);
    splitter.SetGripBitmap(grip);
    const QPixmap vertical = PatternTile(7, 5, 9);
    struct Case {
        int style;
        QRgb barMiddle;  // a pixel in the middle of bar 1
        QRgb leftBorder; // the splitter's left edge beside the first pane
        QRgb topBorder;  // the splitter's top edge above the first pane
        bool tiled;
    };
    // A 0 marks a colour that is not compared: the bar of a tiled case is checked against the
    // bitmap, and style 1 has no check of the top edge.
    const Case cases[] = {
        {0, qRgb(200, 200, 200), qRgb(100, 100, 100), qRgb(100, 100, 100), false},
        {1, barColour, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb(), 0, false},
        {2, 0, qRgb(1, 2, 3), qRgb(1, 2, 3), true},
        {3, 0, qRgb(1, 2, 3), qRgb(1, 2, 3), true},
        {4, barColour, barColour, barColour, false},
        {7, qRgb(1, 2, 3), qRgb(1, 2, 3), qRgb(1, 2, 3), false}, // nothing drawn at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The same splitter serves the whole loop, so the bitmaps of styles 2 and 3 are replaced
        // by null ones for the others.
        splitter.SetBarBitmaps(c.style == 3 || c.style == 2 ? vertical : QPixmap(), QPixmap());
        splitter.SetBarStyle(c.style);
        const QImage shot = Shot();
        const QRect bar = Bar(1);
        // Two pixels in and halfway down. This also keeps clear of the 2 x 2 grip in style 3,
        // which covers the columns 0 and 1 of the bar's top corner.
        const QPoint middle(bar.left() + 2, 60);
        if (c.tiled)
            EXPECT_EQ(shot.pixel(middle), vertical.toImage().pixel(middle.x() % 7, middle.y() % 5));
        else
            EXPECT_EQ(shot.pixel(middle), c.barMiddle);
        if (c.style != 1) {
            EXPECT_EQ(shot.pixel(0, 60), c.leftBorder);
            EXPECT_EQ(shot.pixel(50, 0), c.topBorder);
        } else {
            // The upper byte holds the alpha, which is masked out so that only the colour counts.
            EXPECT_EQ(shot.pixel(0, 60) & 0xFFFFFF, c.leftBorder & 0xFFFFFF);
        }
        if (c.style == 3)
            EXPECT_EQ(shot.pixel(bar.topLeft()), grip.toImage().pixel(0, 0)); // the grip at the bar's top left
        if (c.style == 0) {
            // The 3-D border of the first pane: shadow left and top, highlight right and bottom (inside the bar).
            const QRect pane = splitter.widget(0)->geometry();
            // The first pixel right of the pane already belongs to the bar, so the highlight has
            // to be drawn over the bar's own colour.
            EXPECT_EQ(shot.pixel(pane.right() + 1, 60), qRgb(250, 250, 250));
            EXPECT_EQ(shot.pixel(50, pane.bottom() + 1), qRgb(250, 250, 250));
        }
    }
}

TEST_F(SplitterTest, Style2WithoutBitmapsShowsThePlainBar)
{
    splitter.SetBarStyle(2);
    const QImage shot = Shot();
    // Falls back to the palette's Button colour, the same one that style 0 shows in the middle of
    // its bars.
    EXPECT_EQ(shot.pixel(Bar(1).left() + 2, 60), qRgb(200, 200, 200));
}

} // namespace
