// Screenshots of widget tests for a person to look at: build/screenshots/<name>.png.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

// Grabs the widget (shown or not) and writes it; the path written, empty when writing failed.
inline std::string SaveScreenshot(QWidget& widget, const std::string& name)
{
    const QString folder = QStringLiteral(QNBE_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    return widget.grab().save(path, "PNG") ? path.toStdString() : std::string();
}
