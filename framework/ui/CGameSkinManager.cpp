#include "framework/ui/CGameSkinManager.h"

#include "framework/TextUtils.h"
#include "framework/ui/CIconMenu.h"
#include "framework/ui/SkinFiles.h"
#include "framework/ui/SkinLib.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include <QIcon>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Two paths of skin.ini files name the same file (links and "." parts resolved).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec)
        return a == b;
    const fs::path cb = fs::weakly_canonical(b, ec);
    if (ec)
        return a == b;
    return ca == cb;
}

} // namespace

CGameSkinManager::CGameSkinManager(std::string gameIni, std::string exeDir)
    : m_gameIni(std::move(gameIni)), m_exeDir(std::move(exeDir))
{
    if (!m_exeDir.empty() && m_exeDir.back() != '/')
        m_exeDir += '/';
}

int CGameSkinManager::LoadSkin()
{
    char stored[260] = {};
    GetPrivateProfileString("SKIN", "Path", "", stored, sizeof stored, m_gameIni);
    if (FileExists(stored)) {
        m_currentSkin = stored;
    } else {
        const std::string fallback = m_exeDir + "skins/skin1/skin.ini";
        if (FileExists(fallback))
            SetSkinPath(fallback);
    }
    ScanSkins();
    if (!HasSkin())
        return 0;
    return SkinLibLoad(m_currentSkin, 1);
}

void CGameSkinManager::UnloadSkin()
{
    if (!HasSkin())
        return;
    SkinLibUnload();
    m_currentSkin.clear();
}

void CGameSkinManager::ScanSkins()
{
    const std::string skins = m_exeDir + "skins/";
    std::vector<std::pair<std::string, std::string>> folders; // folder name, its skin.ini
    std::error_code ec;
    for (fs::directory_iterator it(skins, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::string name = it->path().filename().string();
        const std::string ini = ResolveSkinFile(skins + name, "skin.ini");
        if (!ini.empty())
            folders.emplace_back(name, ini);
    }
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        const std::string la = Lower(a.first);
        const std::string lb = Lower(b.first);
        return la != lb ? la < lb : a.first < b.first;
    });
    int index = static_cast<int>(m_installed.size());
    for (const auto& folder : folders)
        m_installed[index++] = folder.second;
}

void CGameSkinManager::SetSkinPath(const std::string& skinIni)
{
    m_currentSkin = skinIni;
    WritePrivateProfileString("SKIN", "Path", skinIni.c_str(), m_gameIni);
}

bool CGameSkinManager::IsCurrentSkin(const std::string& skinIni) const
{
    return SameFile(skinIni, m_currentSkin);
}

int CGameSkinManager::GetCurrentSkinIndex() const
{
    for (const auto& [index, path] : m_installed) {
        if (IsCurrentSkin(path))
            return index;
    }
    return -1;
}

void CGameSkinManager::BuildSkinMenu(CIconMenu& popup) const
{
    int position = 0;
    for (const auto& [index, path] : m_installed) {
        if (index >= kMaxMenuSkins)
            break;
        const unsigned flags = MF_BYPOSITION | MF_STRING | (IsCurrentSkin(path) ? MF_CHECKED : MF_UNCHECKED);
        popup.InsertIconMenuA(position++, flags, ID_SKIN_FIRST + index, GetSkinName(path).c_str());
    }
    if (position > 0)
        popup.InsertIconMenu(position, QString(), MF_BYPOSITION | MF_SEPARATOR, 0);
    popup.RemoveIconMenu(ID_SKIN_PLACEHOLDER, MF_BYCOMMAND);
    popup.AppendIconMenuA(MF_STRING, ID_MORE_SKINS, Gbk(u8"更多皮肤...").c_str());
}

int CGameSkinManager::ShowSkinMenu(int x, int y, QWidget* owner)
{
    CIconMenu menu;
    if (!menu.LoadMenu(IDR_SKIN_MENU))
        return 0;
    CIconMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return 0;
    BuildSkinMenu(*popup);
    const int chosen = popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner);
    menu.DestroyMenu();
    return chosen;
}

std::string CGameSkinManager::GetSkinDir() const
{
    return FolderOf(m_currentSkin);
}

std::string CGameSkinManager::ReadText(const std::string& section, const std::string& key, std::size_t size) const
{
    std::vector<char> buffer(size, '\0');
    GetPrivateProfileString(section, key, "", buffer.data(), buffer.size(), m_currentSkin);
    std::string text(buffer.data());
    return TrimSpaces(text);
}

std::string CGameSkinManager::ResolveImage(const std::string& section, const std::string& key) const
{
    const std::string folder = GetSkinDir();
    // A value that is refused or names no file inside the folder gives the folder alone, which never loads.
    const std::string resolved = ResolveSkinFile(folder, ReadText(section, key, 258));
    return resolved.empty() ? folder : resolved;
}

std::string CGameSkinManager::GetJpgResource(const std::string& key) const
{
    return ResolveImage("JPGResource", key);
}

std::string CGameSkinManager::GetBitmapResource(const std::string& key) const
{
    return ResolveImage("BitmapResource", key);
}

std::string CGameSkinManager::GetSkinName(const std::string& skinIni) const
{
    char name[256] = {};
    GetPrivateProfileString("SKIN", "Name", Gbk(u8"方案"), name, sizeof name, skinIni);
    std::string text(name);
    return TrimSpaces(text);
}

QIcon CGameSkinManager::LoadSkinIcon(const std::string& skinIni) const
{
    const std::string path = ResolveSkinFile(FolderOf(skinIni), "skin.ico");
    if (path.empty())
        return {};
    QIcon icon(QString::fromStdString(path));
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

std::uint32_t CGameSkinManager::GetSkinColor(const std::string& section, const std::string& key,
                                             std::uint32_t def) const
{
    return ParseRgb(ReadText(section, key, 258), def);
}

int CGameSkinManager::ReadInt(const char* section, const char* key, int def) const
{
    return GetPrivateProfileInt(section, key, def, m_currentSkin);
}

int CGameSkinManager::GetDlgBarLeftWidth() const { return ReadInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
int CGameSkinManager::GetAdvertLeft() const { return ReadInt("DLGBAR", "AdvertLeft", 3); }
int CGameSkinManager::GetAdvertTop() const { return ReadInt("DLGBAR", "AdvertTop", 3); }
int CGameSkinManager::GetButtonWidth() const { return ReadInt("DLGBAR", "BTNWidth", 0); }
int CGameSkinManager::GetButtonHeight() const { return ReadInt("DLGBAR", "BTNHeight", 0); }
int CGameSkinManager::GetSplitterWidth() const { return ReadInt("SPLITTER", "VerWidth", 8); }
int CGameSkinManager::GetSplitterHeight() const { return ReadInt("SPLITTER", "HorHeight", 6); }

void CGameSkinManager::GetFrameColors(SkinFrameColors& colors) const
{
    colors.leftIn = GetSkinColor("FRAMECOLOR", "LeftIn", 0);
    colors.leftOut = GetSkinColor("FRAMECOLOR", "LeftOut", 8421504);
    colors.rightIn = GetSkinColor("FRAMECOLOR", "RightIn", 13160660);
    colors.rightOut = GetSkinColor("FRAMECOLOR", "RightOut", 16777215);
}

std::string CGameSkinManager::GetSkinForCommand(int command) const
{
    const int index = command - ID_SKIN_FIRST;
    if (index < 0 || index >= kMaxMenuSkins)
        return {};
    const auto it = m_installed.find(index);
    if (it == m_installed.end() || !FileExists(it->second) || IsCurrentSkin(it->second))
        return {};
    return it->second;
}

int CGameSkinManager::SwitchSkin(const std::string& skinIni)
{
    if (!FileExists(skinIni))
        return 0;
    SetSkinPath(skinIni);
    return SkinLibSwitch(skinIni, 1);
}
