// Drawing pictures of the image kit with QPainter, the kit's draw operation on a device context.
#pragma once

#include "platform/CImageKit.h"

#include <QImage>
#include <QRect>

class QPainter;

// A deep copy of the picture as a QImage (RGBA, colour and alpha kept apart); a null QImage for an empty one.
QImage ToQImage(const CImageKit& image);

// Draws the picture with its top left at (x, y), stretched to width x height (-1: the picture's own width or
// height), blended by its alpha. When clip is given, nothing is drawn outside it; smooth filters a stretched
// picture instead of repeating pixels. Non-zero when something was drawn; 0 for an empty picture or size.
int DrawImage(QPainter& painter, const CImageKit& image, int x, int y, int width = -1, int height = -1,
              const QRect* clip = nullptr, bool smooth = false);
