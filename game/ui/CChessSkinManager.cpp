#include "game/ui/CChessSkinManager.h"

#include <utility>

CChessSkinManager::CChessSkinManager(std::string gameIni, std::string exeDir)
    : CGameSkinManager(std::move(gameIni), std::move(exeDir))
{
}

CChessSkinManager::~CChessSkinManager() = default;
