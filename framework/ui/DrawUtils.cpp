#include "framework/ui/DrawUtils.h"

#include "platform/qt/QtText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <atomic>

namespace {

int FloorMod(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

std::atomic<int> g_dpi{0}; // 0: not read yet

} // namespace

QColor ColorFromRef(std::uint32_t colorRef)
{
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

void DrawLine(QPainter& painter, std::uint32_t colorRef, int width, int x1, int y1, int x2, int y2)
{
    const QPen old = painter.pen();
    painter.setPen(QPen(ColorFromRef(colorRef), std::max(1, width), Qt::SolidLine));
    painter.drawLine(x1, y1, x2, y2);
    painter.setPen(old);
}

void TransparentBlit(QPainter& dest, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                     std::uint32_t transparent)
{
    if (width <= 0 || height <= 0 || source.isNull())
        return;
    const QRect wanted(sx, sy, width, height);
    const QRect inside = wanted.intersected(source.rect());
    if (inside.isEmpty())
        return;
    QImage part = source.copy(inside).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorFromRef(transparent).rgb() & 0xFFFFFF;
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            line[col] = (line[col] & 0xFFFFFF) == key ? 0 : (line[col] | 0xFF000000);
    }
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dest.drawImage(QPoint(x + inside.left() - sx, y + inside.top() - sy), part);
    dest.restore();
}

void TransparentBlit(QPainter& dest, int x, int y, int width, int height, const QPixmap& source, int sx, int sy,
                     std::uint32_t transparent)
{
    TransparentBlit(dest, x, y, width, height, source.toImage(), sx, sy, transparent);
}

void TileBitmap(QPainter& painter, const QRect& rect, const QPixmap* bitmap, std::uint32_t fallback)
{
    if (rect.isEmpty())
        return;
    if (bitmap == nullptr || bitmap->width() <= 0 || bitmap->height() <= 0) {
        painter.fillRect(rect, ColorFromRef(fallback));
        return;
    }
    const QPoint origin(FloorMod(rect.left(), bitmap->width()), FloorMod(rect.top(), bitmap->height()));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawTiledPixmap(rect, *bitmap, origin);
    painter.restore();
}

void TileBitmap(QPainter& painter, const QRect& rect, const QImage* bitmap, std::uint32_t fallback)
{
    if (bitmap == nullptr || bitmap->isNull()) {
        TileBitmap(painter, rect, static_cast<const QPixmap*>(nullptr), fallback);
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(*bitmap);
    TileBitmap(painter, rect, &pixmap, fallback);
}

QSize GetTextExtent(const QPainter& painter, const QFont& font, const QString& text)
{
    const QFontMetrics metrics = painter.device() != nullptr ? QFontMetrics(font, painter.device()) : QFontMetrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QSize GetTextExtent(const QPainter& painter, const QFont& font, std::string_view gbkText)
{
    return GetTextExtent(painter, font, FromGbk(gbkText));
}

int ScaleForDpi(int value)
{
    int dpi = g_dpi.load();
    if (dpi == 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
        if (dpi <= 0)
            dpi = 96;
        g_dpi.store(dpi);
    }
    const long long scaled = static_cast<long long>(value) * dpi / 96;
    return static_cast<int>(std::clamp<long long>(scaled, INT32_MIN, INT32_MAX));
}

void SetScaleDpiForTests(int dpi) { g_dpi.store(dpi > 0 ? dpi : 0); }
