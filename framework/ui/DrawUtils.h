// Small drawing routines the panes share: a line, a blit that leaves out one colour, a tiled bitmap anchored at
// the painter's coordinates, the size of a text and the screen's DPI factor. Colours are COLORREF values
// (red + green * 256 + blue * 65536), as the skin files and the panes keep them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string_view>

class QPainter;

// The QColor of a COLORREF.
QColor ColorFromRef(std::uint32_t colorRef);

// A line of the colour and width (at least 1) from (x1, y1) to (x2, y2); the painter's pen is kept.
void DrawLine(QPainter& painter, std::uint32_t colorRef, int width, int x1, int y1, int x2, int y2);

// Copies the source rectangle (sx, sy, width, height) to (x, y), leaving out every pixel of the transparent
// colour; the other pixels are copied as they are (opaque). What of the rectangle lies outside the source is left
// out too.
void TransparentBlit(QPainter& dest, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                     std::uint32_t transparent);
void TransparentBlit(QPainter& dest, int x, int y, int width, int height, const QPixmap& source, int sx, int sy,
                     std::uint32_t transparent);

// Covers rect with copies of the bitmap so that the pixel (x, y) of the painter's coordinates shows the bitmap's
// pixel (x mod width, y mod height), the modulo taken toward minus infinity so that negative coordinates line up
// too. With no bitmap, or one without pixels, rect is filled with the fallback colour.
void TileBitmap(QPainter& painter, const QRect& rect, const QPixmap* bitmap, std::uint32_t fallback);
void TileBitmap(QPainter& painter, const QRect& rect, const QImage* bitmap, std::uint32_t fallback);

// Width and height of one line of text in the font, measured for the painter's device.
QSize GetTextExtent(const QPainter& painter, const QFont& font, const QString& text);
QSize GetTextExtent(const QPainter& painter, const QFont& font, std::string_view gbkText);

// value x (vertical logical DPI of the screen) / 96, truncated toward zero. The DPI is read from the screen
// once, at the first call, and kept.
int ScaleForDpi(int value);
// Sets the DPI ScaleForDpi uses, in place of the screen's (tests).
void SetScaleDpiForTests(int dpi);
