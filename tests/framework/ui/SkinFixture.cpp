/*
 * Writes skin ini files and one-colour images below the fixture's temporary folder and returns
 * their paths.
 */
#include "SkinFixture.h"

#include "platform/Text.h"

#include <filesystem>

std::string SkinFixture::AddSkin(const std::string& folder, const std::string& iniText, const std::string& iniName)
{
    return m_root.Write("skins/" + folder + "/" + iniName, Utf8ToGbk(iniText));
}

std::string SkinFixture::AddImage(const std::string& folder, const std::string& name, QColor colour, int w, int h)
{
    std::string path = m_root / ("skins/" + folder + "/" + name);
    // QImage::save creates no folders, and the name may contain a subfolder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // Only these two spellings give a BMP; "a.Bmp" is written as PNG.
    const bool bmp = name.size() > 4 && (name.substr(name.size() - 4) == ".bmp" || name.substr(name.size() - 4) == ".BMP");
    image.save(QString::fromStdString(path), bmp ? "BMP" : "PNG");
    return path;
}
