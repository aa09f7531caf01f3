// Skin folders made by the tests: a skins/ folder beside a pretend executable, skin.ini files and small images of
// one colour, so that a probe can tell which file a bitmap came from.
#pragma once

#include "TempFolder.h"

#include <QColor>
#include <QImage>

#include <string>

class SkinFixture
{
public:
    // The pretend executable's folder, ending in "/".
    std::string ExeDir() const { return m_root.Path() + "/"; }
    std::string GameIni() const { return m_root / "xq.ini"; }
    std::string SkinIni(const std::string& folder) const { return m_root / ("skins/" + folder + "/skin.ini"); }

    // Writes skins/<folder>/skin.ini with the text (UTF-8 in the test source, GBK on disk) and returns its path.
    std::string AddSkin(const std::string& folder, const std::string& iniText, const std::string& iniName = "skin.ini");
    // Writes an image of one colour into the skin folder (PNG, or BMP by the name's ending).
    std::string AddImage(const std::string& folder, const std::string& name, QColor colour, int w = 8, int h = 6);
    // Writes any file into the fixture's root.
    std::string Write(const std::string& name, const std::string& bytes) const { return m_root.Write(name, bytes); }
    const TempFolder& Root() const { return m_root; }

private:
    TempFolder m_root;
};
