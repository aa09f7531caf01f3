#include "platform/qt/ImageDraw.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// 2 x 2: red opaque, green fully transparent / blue half transparent, white opaque.
CImageKit MakeImage()
{
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 255, 255, 255, 255};
    CImageKit image;
    EXPECT_EQ(image.CreateFromRgba(2, 2, rgba, true), 1);
    return image;
}

QImage Canvas()
{
    QImage canvas(10, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    return canvas;
}

TEST(ImageDrawGuiTest, DrawsAtNaturalSizeBlendedByAlpha)
{
    const CImageKit image = MakeImage();
    QImage canvas = Canvas();
    {
        QPainter painter(&canvas);
        EXPECT_EQ(DrawImage(painter, image, 3, 4), 1);
    }
    EXPECT_EQ(canvas.pixel(3, 4), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(0, 0, 0)); // transparent pixel leaves the black
    EXPECT_NEAR(qBlue(canvas.pixel(3, 5)), 128, 2);
    EXPECT_EQ(canvas.pixel(4, 5), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 0, 0)); // nothing outside the picture
    EXPECT_EQ(canvas.pixel(2, 4), qRgb(0, 0, 0));
}

TEST(ImageDrawGuiTest, ClipsAndStretches)
{
    const CImageKit image = MakeImage();
    QImage clipped = Canvas();
    QImage sharp = Canvas();
    QImage smooth = Canvas();
    {
        QPainter painter(&clipped);
        const QRect clip(0, 0, 4, 10); // only the picture's left column
        EXPECT_EQ(DrawImage(painter, image, 3, 4, -1, -1, &clip), 1);
        EXPECT_FALSE(painter.hasClipping()); // the painter's own state comes back
    }
    EXPECT_EQ(clipped.pixel(3, 4), qRgb(255, 0, 0));
    EXPECT_EQ(clipped.pixel(4, 5), qRgb(0, 0, 0));
    {
        QPainter painter(&sharp);
        EXPECT_EQ(DrawImage(painter, image, 0, 0, 8, 8, nullptr, false), 1);
    }
    {
        QPainter painter(&smooth);
        EXPECT_EQ(DrawImage(painter, image, 0, 0, 8, 8, nullptr, true), 1);
    }
    // Without smoothing each picture pixel becomes a 4 x 4 block of its own colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(sharp.pixel(x, y), qRgb(255, 0, 0));
            EXPECT_EQ(sharp.pixel(x + 4, y + 4), qRgb(255, 255, 255));
        }
    // Smoothing mixes red and white where they meet.
    const QRgb middle = smooth.pixel(4, 4);
    EXPECT_NE(middle, qRgb(255, 255, 255));
    EXPECT_NE(middle, qRgb(255, 0, 0));
    EXPECT_EQ(sharp.pixel(9, 9), qRgb(0, 0, 0));
}

TEST(ImageDrawGuiTest, EmptyPicturesAndSizesDrawNothing)
{
    const CImageKit image = MakeImage();
    const CImageKit empty;
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    EXPECT_EQ(DrawImage(painter, empty, 0, 0), 0);
    EXPECT_EQ(DrawImage(painter, image, 0, 0, 0, 5), 0);
    EXPECT_EQ(DrawImage(painter, image, 0, 0, 5, 0), 0);
    painter.end();
    EXPECT_EQ(canvas, Canvas());
}

TEST(ImageDrawGuiTest, ConvertsToQImageKeepingColourAndAlpha)
{
    const CImageKit image = MakeImage();
    const QImage q = ToQImage(image);
    ASSERT_EQ(q.size(), QSize(2, 2));
    EXPECT_EQ(q.pixelColor(0, 0), QColor(255, 0, 0, 255));
    EXPECT_EQ(q.pixelColor(1, 0), QColor(0, 255, 0, 0));
    EXPECT_EQ(q.pixelColor(0, 1), QColor(0, 0, 255, 128));
    EXPECT_TRUE(ToQImage(CImageKit()).isNull());
    // A deep copy: the picture may change or go away afterwards.
    CImageKit changed = image;
    const QImage copy = ToQImage(changed);
    changed.Destroy();
    EXPECT_EQ(copy.pixelColor(1, 1), QColor(255, 255, 255, 255));
}

} // namespace
