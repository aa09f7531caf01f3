// Reads the table's clocks back from a picture of it: which digit of the skin's digit strip shows at a place, pixel
// by pixel, so that a test sees what the user sees rather than what the model holds.
#pragma once

#include "game/TableLayout.h"

#include <QImage>

#include <string>

// True when every drawn (non-key) pixel of the digit's cell shows at (x, y) of the picture.
inline bool ShowsDigit(const QImage& shot, const QImage& digits, int x, int y, int digit)
{
    int drawn = 0;
    for (int dy = 0; dy < TableLayout::kDigitHeight; ++dy)
        for (int dx = 0; dx < TableLayout::kDigitWidth; ++dx) {
            const QRgb d = digits.pixel(TableLayout::kDigitWidth * digit + dx, dy);
            if (qAlpha(d) != 255)
                continue;
            ++drawn;
            if ((shot.pixel(x + dx, y + dy) & 0xFFFFFF) != (d & 0xFFFFFF))
                return false;
        }
    return drawn > 0;
}

// The digit showing at (x, y) of the picture, '?' where none matches.
inline char DigitAt(const QImage& shot, const QImage& digits, int x, int y)
{
    char found = '?';
    for (int d = 0; d < 10; ++d)
        if (ShowsDigit(shot, digits, x, y, d))
            found = static_cast<char>('0' + d);
    return found;
}

// The four digits of a total clock drawn in `clock` ("mm" and "ss" at their places).
inline std::string TotalClockText(const QImage& shot, const QImage& digits, const ViewRect& clock)
{
    std::string text;
    for (int x : {0, 15, 41, 55})
        text += DigitAt(shot, digits, clock.left + x, clock.top);
    return text;
}
