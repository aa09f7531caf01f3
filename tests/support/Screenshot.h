// Screenshots of widget tests for a person to look at: build/screenshots/<name>.png, and with `hiDpi` also
// <name>@2x.png, the widget drawn at twice the device pixel ratio for a HiDPI look.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

// Grabs the widget (shown or not) and writes it; the path written, empty when writing failed.
inline std::string SaveScreenshot(QWidget& widget, const std::string& name, bool hiDpi = false)
{
    const QString folder = QStringLiteral(QNBE_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    if (hiDpi) {
        QPixmap big(widget.size() * 2);
        big.setDevicePixelRatio(2);
        big.fill(Qt::transparent);
        widget.render(&big);
        big.save(folder + "/" + QString::fromStdString(name) + "@2x.png", "PNG");
    }
    return widget.grab().save(path, "PNG") ? path.toStdString() : std::string();
}

// Writes a picture drawn by a test; the path written, empty when writing failed.
inline std::string SaveScreenshotImage(const QImage& image, const std::string& name)
{
    const QString folder = QStringLiteral(QNBE_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    return image.save(path, "PNG") ? path.toStdString() : std::string();
}
