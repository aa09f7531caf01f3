#include "framework/ui/SkinLib.h"

#include "framework/ui/DrawUtils.h"
#include "framework/TextUtils.h"
#include "framework/ui/SkinFiles.h"
#include "platform/CImageKit.h"
#include "platform/IniFile.h"
#include "platform/qt/ImageDraw.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace {

struct HeldSkin {
    std::string skinIni;
    std::string folder;
    IniFile ini;
    std::map<std::string, QPixmap> bitmaps; // by lower-case name; a null pixmap remembers a miss
    std::optional<QPalette> savedPalette;    // the application's palette before the first skin
};

HeldSkin& Held()
{
    static HeldSkin held;
    return held;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

QPixmap LoadBitmapFile(const std::string& path)
{
    if (path.empty())
        return {};
    CImageKit image;
    if (!image.Load(path, ImageFormat::Unknown))
        return {};
    return QPixmap::fromImage(ToQImage(image));
}

void ApplyPalette(const IniFile& ini)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    HeldSkin& held = Held();
    if (!held.savedPalette)
        held.savedPalette = QApplication::palette();
    QPalette palette = QApplication::style()->standardPalette();
    static const std::pair<const char*, QPalette::ColorRole> kRoles[] = {
        {"Window", QPalette::Window},
        {"WindowText", QPalette::WindowText},
        {"Base", QPalette::Base},
        {"AlternateBase", QPalette::AlternateBase},
        {"Text", QPalette::Text},
        {"Button", QPalette::Button},
        {"ButtonText", QPalette::ButtonText},
        {"Highlight", QPalette::Highlight},
        {"HighlightedText", QPalette::HighlightedText},
        {"ToolTipBase", QPalette::ToolTipBase},
        {"ToolTipText", QPalette::ToolTipText},
    };
    for (const auto& [key, role] : kRoles) {
        const std::string value = ini.GetString("Palette", key, "");
        if (value.empty())
            continue;
        palette.setColor(QPalette::All, role, ColorFromRef(ParseRgb(value, 0)));
    }
    QApplication::setPalette(palette);
}

void RestorePalette()
{
    HeldSkin& held = Held();
    if (held.savedPalette && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::setPalette(*held.savedPalette);
    held.savedPalette.reset();
}

} // namespace

int SkinLibLoad(const std::string& skinIni, int /*flags*/)
{
    HeldSkin& held = Held();
    held.skinIni.clear();
    held.folder.clear();
    held.bitmaps.clear();
    held.ini = IniFile();
    std::error_code ec;
    if (skinIni.empty() || !std::filesystem::is_regular_file(skinIni, ec)) {
        RestorePalette();
        return 0;
    }
    held.skinIni = skinIni;
    held.folder = FolderOf(skinIni);
    held.ini = IniFile(skinIni);
    held.ini.Load();
    ApplyPalette(held.ini);
    return 1;
}

void SkinLibUnload()
{
    HeldSkin& held = Held();
    held.skinIni.clear();
    held.folder.clear();
    held.bitmaps.clear();
    held.ini = IniFile();
    RestorePalette();
}

int SkinLibSwitch(const std::string& skinIni, int flags)
{
    return SkinLibLoad(skinIni, flags);
}

void SkinLibAttachFrame(QWidget* /*frame*/, int /*flags*/) {}
void SkinLibWindowCreated(QWidget* /*window*/, int /*flags*/) {}
void SkinLibWindowShowing(QWidget* /*window*/, int /*flags*/) {}
void SkinLibWindowHiding(QWidget* /*window*/) {}
void skinppSetBackgroundDC(QWidget* /*window*/, void* /*deviceContext*/) {}
void skinppSetDialogEraseBkgnd(QWidget* /*dialog*/, int /*erase*/) {}

QPixmap skinppGetBitmapRes(const std::string& name)
{
    HeldSkin& held = Held();
    if (held.skinIni.empty() || name.empty())
        return {};
    const std::string key = Lower(name);
    if (auto it = held.bitmaps.find(key); it != held.bitmaps.end())
        return it->second;
    std::string path;
    if (std::optional<std::string> mapped = held.ini.Find("SkinLib", name)) {
        // A key that is present decides, even when its file is missing or refused.
        path = ResolveSkinFile(held.folder, held.ini.GetString("SkinLib", name, ""));
    } else if (IsSafeSkinName(name)) {
        path = ResolveSkinFile(held.folder, name + ".png");
        if (path.empty())
            path = ResolveSkinFile(held.folder, name + ".bmp");
    }
    QPixmap bitmap = LoadBitmapFile(path);
    held.bitmaps.emplace(key, bitmap);
    return bitmap;
}

const std::string& SkinLibCurrentSkin()
{
    return Held().skinIni;
}
