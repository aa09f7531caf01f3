// CChessSkinManager: the game's skin manager, the framework's CGameSkinManager as it stands (the game adds nothing
// to it). The executable owns it and hands it to the application (CChessApp::SetSkinManager).
#pragma once

#include "framework/ui/CGameSkinManager.h"

#include <string>

class CChessSkinManager : public CGameSkinManager
{
public:
    CChessSkinManager(std::string gameIni, std::string exeDir);
    ~CChessSkinManager() override;
    CChessSkinManager(const CChessSkinManager&) = delete;
    CChessSkinManager& operator=(const CChessSkinManager&) = delete;
};
