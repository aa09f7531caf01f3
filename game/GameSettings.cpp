#include "game/GameSettings.h"

#include "platform/IniFile.h"

#include <string>

namespace {

constexpr const char* kSection = "GAMESET";

} // namespace

GameSettings ReadGameSettings(const std::string& iniPath, std::int32_t defaultTableColor)
{
    IniFile ini(iniPath);
    ini.Load();
    GameSettings s;
    s.silence = ini.GetInt(kSection, "Silence", 0);
    s.tableColor = ini.GetInt(kSection, "TableColor", defaultTableColor);
    s.totalMinutes = ini.GetInt(kSection, "Minute", 2);
    s.countdownSeconds = ini.GetInt(kSection, "Second", 60);
    s.minPerTurn = ini.GetInt(kSection, "MinPerturn", 60);
    s.autoSave = ini.GetInt(kSection, "AutoSave", 1);
    s.allowUndo = ini.GetInt(kSection, "AllowHuiQi", 1);
    s.allowTryPlay = ini.GetInt(kSection, "AllowTryPlay", 1);
    return s;
}

bool WriteGameSettings(const std::string& iniPath, const GameSettings& settings)
{
    IniFile ini(iniPath);
    ini.Load();
    const struct {
        const char* key;
        std::int32_t value;
    } keys[] = {
        {"TableColor", settings.tableColor},     {"Silence", settings.silence},       {"Minute", settings.totalMinutes},
        {"Second", settings.countdownSeconds},   {"AllowHuiQi", settings.allowUndo},  {"AutoSave", settings.autoSave},
        {"AllowTryPlay", settings.allowTryPlay}, {"MinPerturn", settings.minPerTurn},
    };
    for (const auto& k : keys)
        ini.SetString(kSection, k.key, std::to_string(k.value));
    return ini.Save();
}
