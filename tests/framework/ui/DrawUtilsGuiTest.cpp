/*
 * Checks the drawing helpers by painting on a small image and comparing its pixels with values
 * worked out in the test itself. Blits and tiles are compared over the whole canvas, so a stray
 * pixel outside the target fails too, while fills and lines are sampled at chosen points. Pixels
 * are read once the painter is closed. The scaling test changes a setting shared by the whole
 * process and has to put it back.
 */
#include "framework/ui/DrawUtils.h"

#include "platform/Text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kBackground = 0xFF101010;

QImage Canvas(int w = 80, int h = 40)
{
    QImage canvas(w, h, QImage::Format_ARGB32);
    canvas.fill(kBackground);
    return canvas;
}

// The % operator keeps the sign of its left operand, so m is added before the second modulo. For
// -45 and 32: -45 % 32 is -13, plus 32 gives 19.
int FloorMod(int v, int m) { return ((v % m) + m) % m; }

TEST(DrawUtilsGuiTest, TransparentBlitLeavesOutTheColourKey)
{
    // 4 x 3 source: magenta on the diagonal, a distinct colour elsewhere; its alpha does not count (the copy is
    // opaque, as a mask blit is), so one pixel is given alpha 0.
    QImage source(4, 3, QImage::Format_ARGB32);
    // Format_ARGB32 is not premultiplied, so the pixel with alpha 0 at (3, 1) keeps its colour
    // (30, 20, 200) and the test can ask for it.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, x == y ? qRgb(255, 0, 255) : qRgba(10 * x, 20 * y, 200, x == 3 && y == 1 ? 0 : 255));
    struct Case {
        const char* name;
        QPoint translate;
        QRect sourceRect;
        QPoint at; // painter coordinates
    };
    // The third rectangle overlaps the 4 x 3 source only in 2 x 2 pixels, which land on (20, 3) to
    // (21, 4). In the last case the offset and the position add up to canvas (10, 5).
    const Case cases[] = {
        {"whole source", {0, 0}, {0, 0, 4, 3}, {5, 6}},
        {"part of the source", {0, 0}, {1, 0, 3, 3}, {5, 6}},
        {"rectangle reaching past the source", {0, 0}, {2, 1, 10, 10}, {20, 3}},
        {"translated painter", {30, 10}, {0, 0, 4, 3}, {-20, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas = Canvas();
        {
            QPainter painter(&canvas);
            painter.translate(c.translate);
            TransparentBlit(painter, c.at.x(), c.at.y(), c.sourceRect.width(), c.sourceRect.height(), source,
                            c.sourceRect.x(), c.sourceRect.y(), 0xFF00FF);
        }
        const QRect drawn = c.sourceRect.intersected(source.rect());
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // The source pixel that lands on (x, y), if any.
                const QPoint s = QPoint(x, y) - c.translate - c.at + c.sourceRect.topLeft();
                QRgb want = kBackground;
                // The expected pixel is the source's with full alpha. In the first case canvas (8,
                // 7) maps back to source (3, 1), whose alpha is 0, and 0xFF1E14C8 is wanted.
                if (drawn.contains(s) && source.pixel(s) != qRgb(255, 0, 255))
                    want = source.pixel(s) | 0xFF000000;
                ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(DrawUtilsGuiTest, TileBitmapIsAnchoredAtPainterCoordinates)
{
    // Red depends on x and green on y without wrapping (at most 217 and 210), so each tile pixel
    // has its own colour and a shift by one pixel is noticed.
    QImage tile(32, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            tile.setPixel(x, y, qRgb(x * 7, y * 30, 99));
    const QPixmap pixmap = QPixmap::fromImage(tile);
    struct Case {
        const char* name;
        QPoint translate;
        QRect rect; // painter coordinates
    };
    // The tile grid starts at the painter's origin, not at the rectangle's corner. In the last
    // case the corner (-45, -17) is drawn at canvas (5, 3) and shows tile pixel (19, 7).
    const Case cases[] = {
        {"rectangle at x 10 starts with column 10", {0, 0}, {10, 0, 40, 8}},
        {"several rows and columns of tiles", {0, 0}, {3, 5, 70, 30}},
        {"negative coordinates use floor modulo", {50, 20}, {-45, -17, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas = Canvas();
        {
            QPainter painter(&canvas);
            painter.translate(c.translate);
            TileBitmap(painter, c.rect, &pixmap, 0);
        }
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QPoint logical = QPoint(x, y) - c.translate;
                const QRgb want = c.rect.contains(logical)
                                      ? tile.pixel(FloorMod(logical.x(), 32), FloorMod(logical.y(), 8))
                                      : kBackground;
                ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
            }
        }
    }
    // From a QImage the same.
    QImage canvas = Canvas();
    {
        QPainter painter(&canvas);
        TileBitmap(painter, QRect(10, 0, 40, 8), &tile, 0);
    }
    EXPECT_EQ(canvas.pixel(10, 0), tile.pixel(10, 0));
    // x 42 lies one tile width to the right of x 10, so column 10 appears again.
    EXPECT_EQ(canvas.pixel(42, 7), tile.pixel(10, 7));
}

TEST(DrawUtilsGuiTest, TileBitmapWithoutPixelsFillsTheFallbackColour)
{
    const QPixmap none;
    const QImage noImage;
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        QImage canvas = Canvas();
        {
            QPainter painter(&canvas);
            const QRect rect(2, 3, 5, 4);
            // A bare nullptr would not tell which pointer type is meant, so the cast names the
            // pixmap form.
            if (which == 0)
                TileBitmap(painter, rect, static_cast<const QPixmap*>(nullptr), 0x00332211);
            else if (which == 1)
                TileBitmap(painter, rect, &none, 0x00332211);
            else
                TileBitmap(painter, rect, &noImage, 0x00332211);
        }
        // The fallback colour carries red in its low byte: 0x00332211 is red 0x11, green 0x22,
        // blue 0x33. The rectangle covers x 2 to 6 and y 3 to 6, so (6, 6) is its last pixel and
        // the next ones must stay background.
        EXPECT_EQ(canvas.pixel(2, 3), qRgb(0x11, 0x22, 0x33));
        EXPECT_EQ(canvas.pixel(6, 6), qRgb(0x11, 0x22, 0x33));
        EXPECT_EQ(canvas.pixel(7, 6), kBackground);
        EXPECT_EQ(canvas.pixel(6, 7), kBackground);
    }
}

TEST(DrawUtilsGuiTest, DrawLineUsesColourAndWidthAndKeepsThePen)
{
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    const QPen before(Qt::green, 5);
    painter.setPen(before);
    DrawLine(painter, 0x0000FF, 3, 2, 10, 30, 10);
    // The pen has to be read before end(), since a closed painter no longer has the state being
    // checked.
    EXPECT_EQ(painter.pen(), before);
    painter.end();
    for (int y : {9, 10, 11})
        EXPECT_EQ(canvas.pixel(15, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(canvas.pixel(15, 13), kBackground);
    EXPECT_EQ(canvas.pixel(40, 10), kBackground);
}

TEST(DrawUtilsGuiTest, TextExtentOfGbkTextMeasuresItsCharacters)
{
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font, &canvas);
    const QString text = QString::fromUtf8(u8"中国象棋 ab");
    // The text is 7 characters but 11 bytes in GBK, so measuring it byte by byte would give
    // another width. An empty string still has the height of a line.
    const QSize size = GetTextExtent(painter, font, std::string_view(Gbk(u8"中国象棋 ab")));
    EXPECT_EQ(size, QSize(metrics.horizontalAdvance(text), metrics.height()));
    EXPECT_EQ(GetTextExtent(painter, font, QString()), QSize(0, metrics.height()));
    EXPECT_EQ(painter.font(), QFont()); // the painter's font is untouched
}

TEST(DrawUtilsGuiTest, ScaleForDpiTruncatesTowardZero)
{
    struct Case {
        int dpi, value, want;
    };
    // The value is multiplied by the dpi and divided by 96. At 120 dpi -7 gives -8.75 and so -8,
    // at 144 dpi 5 gives 7.5 and so 7. At 192 dpi 1 << 30 would become 2^31, one more than an int
    // holds, and the largest int is wanted instead.
    const Case cases[] = {{96, 55, 55}, {120, 96, 120}, {120, -7, -8}, {144, 5, 7}, {144, -5, -7}, {72, 1, 0},
                          {192, 1 << 30, 2147483647}};
    for (const Case& c : cases) {
        SetScaleDpiForTests(c.dpi);
        EXPECT_EQ(ScaleForDpi(c.value), c.want) << c.dpi << " dpi, " << c.value;
    }
    SetScaleDpiForTests(0); // back to the screen's
    // The screen's dpi is cut to a whole number before the multiplication, so a fractional dpi
    // must be cut here in the same place.
    EXPECT_EQ(ScaleForDpi(960), static_cast<int>(960 * static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) / 96));
}

} // namespace
