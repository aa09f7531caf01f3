#include "platform/qt/ImageDraw.h"

#include <QPainter>

namespace {

// A QImage over the kit's own pixels, valid while the picture is unchanged.
QImage View(const CImageKit& image)
{
    return QImage(image.GetBits(), image.GetWidth(), image.GetHeight(), static_cast<qsizetype>(image.GetWidth()) * 4,
                  QImage::Format_RGBA8888);
}

} // namespace

QImage ToQImage(const CImageKit& image)
{
    if (!image.IsValid())
        return {};
    return View(image).copy();
}

int DrawImage(QPainter& painter, const CImageKit& image, int x, int y, int width, int height, const QRect* clip,
              bool smooth)
{
    if (!image.IsValid())
        return 0;
    if (width < 0)
        width = image.GetWidth();
    if (height < 0)
        height = image.GetHeight();
    if (width == 0 || height == 0)
        return 0;
    painter.save();
    if (clip != nullptr)
        painter.setClipRect(*clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(QRect(x, y, width, height), View(image));
    painter.restore();
    return 1;
}
