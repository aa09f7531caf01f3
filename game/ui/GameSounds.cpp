#include "game/ui/GameSounds.h"

#include "framework/ui/SoundUtils.h"
#include "game/CChessApp.h"

void InstallGameSounds(CChessApp& app)
{
    app.SetSoundOutput([](int id, unsigned flags) { PlaySoundResEx(id, flags); });
}
