/*
 * Loads pictures from temporary files and draws them onto in-memory images, then compares sizes
 * and single pixels. The source files are encoded on the spot, so the expected byte counts and
 * colours are known exactly. A failed load must also drop the picture held before it.
 */
#include "framework/ui/CPicture.h"

#include "TempFolder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

std::string PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

QImage TwoColours()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

TEST(PictureTest, LoadsAFileAndReportsItsSizes)
{
    TempFolder folder;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    const std::string bytes = PngBytes(image);
    CPicture picture;
    ASSERT_EQ(picture.LoadPicture(folder.Write("cloth.png", bytes)), 1);
    EXPECT_EQ(picture.GetWidth(), 20);
    EXPECT_EQ(picture.GetHeight(), 10);
    EXPECT_EQ(picture.GetFileSize(), bytes.size());
    picture.FreePicture();
    EXPECT_FALSE(picture.HasPicture());
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_EQ(picture.GetFileSize(), 0U);
}

TEST(PictureTest, FailedLoadsLeaveItEmpty)
{
    TempFolder folder;
    CPicture picture;
    // Starts with a good picture so that the failed load below has something to clear.
    picture.LoadPicture(folder.Write("ok.png", PngBytes(TwoColours())));
    ASSERT_TRUE(picture.HasPicture());

    EXPECT_EQ(picture.LoadPicture(folder / "missing.jpg"), 0);
    EXPECT_FALSE(picture.HasPicture());
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_EQ(picture.GetHeight(), 0);
    EXPECT_EQ(picture.GetFileSize(), 0U);

    EXPECT_EQ(picture.LoadPicture(folder.Write("junk.jpg", "not a picture at all")), 0);
    // The 20 bytes were read before decoding failed, so the file size is kept although there is no
    // picture; a missing file reports 0.
    EXPECT_EQ(picture.GetFileSize(), 20U);
    EXPECT_EQ(picture.GetWidth(), 0);

    EXPECT_EQ(picture.LoadPicture(folder.Write("empty.png", "")), 0);

    // A file above the cap is not read at all (a sparse file takes no room).
    const std::string huge = folder.Write("huge.png", PngBytes(TwoColours()));
    // The file still begins with a valid PNG, so the size, one byte above the cap, is what gets it
    // refused.
    std::filesystem::resize_file(huge, CPicture::kMaxFileBytes + 1);
    EXPECT_EQ(picture.LoadPicture(huge), 0);
    EXPECT_FALSE(picture.HasPicture());

    // A picture above the side cap is refused after decoding.
    QImage wide(CPicture::kMaxSide + 1, 1, QImage::Format_RGB32);
    wide.fill(Qt::black);
    EXPECT_EQ(picture.LoadPicture(folder.Write("wide.png", PngBytes(wide))), 0);
    EXPECT_FALSE(picture.HasPicture());
}

TEST(PictureTest, RendersStretchedIntoTheRectangle)
{
    TempFolder folder;
    CPicture picture;
    ASSERT_EQ(picture.LoadPicture(folder.Write("two.png", PngBytes(TwoColours()))), 1);
    QImage canvas(60, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read and before another painter
        // opens on the same canvas.
        QPainter painter(&canvas);
        EXPECT_EQ(picture.RenderPicture(&painter, QRect(10, 5, 40, 20)), 1);
        EXPECT_EQ(picture.RenderPicture(&painter, QRect(0, 0, 2, 1)), 1); // 1:1, pixel for pixel
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 0, 255));
    // The rectangle covers x 10 to 49, so each source pixel stretches over 20 columns, red up to
    // 29 and blue from 30. Columns 11 and 48 are far enough from that border to stay pure, while
    // 30 is blended.
    EXPECT_EQ(canvas.pixel(11, 15), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(48, 15), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(9, 15), qRgb(255, 255, 255)); // nothing outside the rectangle
    const QRgb middle = canvas.pixel(30, 15);             // smoothed where the colours meet
    EXPECT_GT(qRed(middle), 0);
    EXPECT_GT(qBlue(middle), 0);
    EXPECT_EQ(picture.RenderPicture(nullptr, QRect(0, 0, 4, 4)), 0);

    // On a HiDPI device the picture fills the same logical rectangle.
    QImage hiDpi(20, 10, QImage::Format_RGB32);
    // At ratio 2 the 20 by 10 image measures 10 by 5 logical units, the rectangle drawn below.
    // pixel() counts device pixels, so (19, 9) is the far corner.
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::white);
    {
        QPainter painter(&hiDpi);
        picture.RenderPicture(&painter, QRect(0, 0, 10, 5));
    }
    EXPECT_EQ(hiDpi.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(hiDpi.pixel(19, 9), qRgb(0, 0, 255));
    CPicture empty;
    QPainter painter(&canvas);
    EXPECT_EQ(empty.RenderPicture(&painter, QRect(0, 0, 4, 4)), 0);
}

} // namespace
