// GameSettings: the user's game settings (572 bytes), kept in section "GAMESET" of the game INI. All fields are
// 32-bit signed integers except the background path; the words not named carry nothing and stay zero.
//
//   +0 no game sounds ("Silence", 0)         +8 table colour ("TableColor", 5279629 = RGB 141 143 80)
//   +16 total minutes per side ("Minute", 2) +20 countdown seconds ("Second", 60)
//   +24 per-move limit ("MinPerturn", 60)    +32 save games automatically ("AutoSave", 1)
//   +40 allow undo ("AllowHuiQi", 1)         +44 allow try-play ("AllowTryPlay", 1)
//   +48 prize silver (not saved, 0)          +52 path of a custom table background picture (not saved, empty)
//
// The table colour is only read and written back: the table view takes its colour from the skin. The prize is
// set by the game-setting dialog for one game; nothing in the client fills the background path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::int32_t kDefaultTableColor = 5279629;

struct GameSettings {
    std::int32_t silence = 0;                     // +0
    char reserved0[4] = {};                       // +4
    std::int32_t tableColor = kDefaultTableColor; // +8
    char reserved1[4] = {};                       // +12
    std::int32_t totalMinutes = 2;                // +16
    std::int32_t countdownSeconds = 60;           // +20
    std::int32_t minPerTurn = 60;                 // +24
    char reserved2[4] = {};                       // +28
    std::int32_t autoSave = 1;                    // +32
    char reserved3[4] = {};                       // +36
    std::int32_t allowUndo = 1;                   // +40
    std::int32_t allowTryPlay = 1;                // +44
    std::int32_t prize = 0;                       // +48
    char backgroundPath[520] = {};                // +52 GBK, to the end of the record
};
static_assert(sizeof(GameSettings) == 572 && offsetof(GameSettings, tableColor) == 8 &&
              offsetof(GameSettings, totalMinutes) == 16 && offsetof(GameSettings, minPerTurn) == 24 &&
              offsetof(GameSettings, autoSave) == 32 && offsetof(GameSettings, allowUndo) == 40 &&
              offsetof(GameSettings, prize) == 48 && offsetof(GameSettings, backgroundPath) == 52);

// Reads every saved key of section "GAMESET" of the INI at `iniPath` as an integer; a missing file or key gives
// the default (the table colour's default is `defaultTableColor`). The prize and the background path are not
// saved: they come back as 0 and empty.
GameSettings ReadGameSettings(const std::string& iniPath, std::int32_t defaultTableColor = kDefaultTableColor);

// Writes the saved keys with "%d" in the order "TableColor", "Silence", "Minute", "Second", "AllowHuiQi",
// "AutoSave", "AllowTryPlay", "MinPerturn", keeping every other line of the file, in one replacement of the file.
// False when the file could not be written (it is then unchanged).
bool WriteGameSettings(const std::string& iniPath, const GameSettings& settings);
