// The skin manager: knows the current skin (the path of its skin.ini, kept in the game INI), finds the skins
// installed in "skins/" beside the executable, offers them in the skin menu, reads image names, colours and
// metrics of the current skin.ini, and hands the skin to the skin library at start, switch and exit.
//
// Installed skins: every folder directly under "skins/" that holds a "skin.ini" (any letter case), indexed 0, 1,
// ... in the order of the folder names (without regard to letter case). The skin menu offers the first
// kMaxMenuSkins of them as commands 20001 + index, so that every skin listed can be chosen.
//
// Image values of skin.ini name files inside the skin folder; a value that is absolute or climbs out with ".."
// is refused and reads as missing (the folder alone), as does a missing key.
#pragma once

#include <QIcon>

#include <cstdint>
#include <map>
#include <string>

class QWidget;
class CIconMenu;

// Commands of the skin menu.
constexpr int ID_MORE_SKINS = 20000;
constexpr int ID_SKIN_FIRST = 20001; // + the skin's index
constexpr int ID_SKIN_PLACEHOLDER = 32781;

// The frame's colours of a skin, in the order GetFrameColors gives them.
struct SkinFrameColors {
    std::uint32_t leftIn = 0;
    std::uint32_t leftOut = 0;
    std::uint32_t rightIn = 0;
    std::uint32_t rightOut = 0;
};

class CGameSkinManager
{
public:
    static constexpr int kMaxMenuSkins = 64;

    // `gameIni`: the game INI (section "SKIN", key "Path"); `exeDir`: the executable's folder, ending in "/".
    CGameSkinManager(std::string gameIni, std::string exeDir);
    virtual ~CGameSkinManager() = default;
    CGameSkinManager(const CGameSkinManager&) = delete;
    CGameSkinManager& operator=(const CGameSkinManager&) = delete;

    // Start-up: takes the stored skin when its skin.ini exists, else "skins/skin1/skin.ini" (stored then), scans
    // the installed skins and loads the current one into the skin library. The library's result, 0 without a skin.
    virtual int LoadSkin();
    // Exit: unloads the skin library and forgets the current skin.
    virtual void UnloadSkin();
    // Adds the installed skins to the index (see the class comment).
    virtual void ScanSkins();
    // Makes the path the current skin and stores it in the game INI.
    virtual void SetSkinPath(const std::string& skinIni);
    virtual bool HasSkin() const { return !m_currentSkin.empty(); }
    // The path names the current skin (the same file).
    virtual bool IsCurrentSkin(const std::string& skinIni) const;
    // Index of the installed skin that is current, -1 when none.
    virtual int GetCurrentSkinIndex() const;
    // Shows the skin menu at the screen point and returns the command chosen, 0 for none.
    virtual int ShowSkinMenu(int x, int y, QWidget* owner);
    virtual const std::string& GetSkinPath() const { return m_currentSkin; }
    // The folder of the current skin with its trailing "/", empty without a skin.
    virtual std::string GetSkinDir() const;
    // The file that the key of section "JPGResource" / "BitmapResource" names inside the skin folder; the
    // folder alone when the key is missing or refused.
    virtual std::string GetJpgResource(const std::string& key) const;
    virtual std::string GetBitmapResource(const std::string& key) const;
    // The name of a skin (GBK): "Name" of section "SKIN" of its skin.ini, default "方案".
    virtual std::string GetSkinName(const std::string& skinIni) const;
    // The icon "skin.ico" beside a skin.ini, null when missing.
    virtual QIcon LoadSkinIcon(const std::string& skinIni) const;
    // A colour ("R G B") of the current skin, the default when missing or empty.
    virtual std::uint32_t GetSkinColor(const std::string& section, const std::string& key, std::uint32_t def) const;
    virtual int GetDlgBarLeftWidth() const;
    virtual int GetAdvertLeft() const;
    virtual int GetAdvertTop() const;
    virtual int GetButtonWidth() const;
    virtual int GetButtonHeight() const;
    virtual int GetSplitterWidth() const;
    virtual int GetSplitterHeight() const;
    virtual void GetFrameColors(SkinFrameColors& colors) const;

    // The installed skins, by index.
    const std::map<int, std::string>& GetInstalledSkins() const { return m_installed; }
    // The skin.ini a skin command (20001 to 20064) chooses, when it exists and is not the current skin; empty
    // otherwise (the choice is then ignored).
    std::string GetSkinForCommand(int command) const;
    // The skin chosen in the menu and waiting to be applied by the frame.
    void SetPendingSkin(std::string skinIni) { m_pendingSkin = std::move(skinIni); }
    const std::string& GetPendingSkin() const { return m_pendingSkin; }
    // Applies a chosen skin: stores it and switches the skin library to it. 0 when its skin.ini is missing.
    int SwitchSkin(const std::string& skinIni);
    // Fills the popup of the skin menu (menu 131): the skins in index order, the current one checked, a
    // separator, then "更多皮肤..." (command 20000) in place of the placeholder.
    void BuildSkinMenu(CIconMenu& popup) const;

private:
    std::string ReadText(const std::string& section, const std::string& key, std::size_t size) const;
    std::string ResolveImage(const std::string& section, const std::string& key) const;
    int ReadInt(const char* section, const char* key, int def) const;

    std::string m_gameIni;
    std::string m_exeDir;
    std::string m_currentSkin;
    std::string m_pendingSkin;
    std::map<int, std::string> m_installed;
};
