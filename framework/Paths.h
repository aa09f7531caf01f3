// The folders and files of the client and of the platform. The client's own files sit in the executable's folder;
// the platform's files sit in the platform folder, the folder of the lobby program that the platform INI
// ("wmrh.ini" in the system folder) names under "ExePath". Folders end in "/". Without a platform folder (no
// "ExePath", or one without a folder) every platform path is empty, so nothing is read from or written to
// whatever the current folder happens to be.
#pragma once

#include <string>

// The executable's folder.
std::string GetExeDir();

// The game INI: "<game code>.ini" in the executable's folder (sections "GAMESET", "SKIN", "ADVERT").
std::string GetGameIniPath(const std::string& gameCode);

// The current skin.ini: key "Path" of section "SKIN" of the game INI, empty when not set.
std::string GetSkinIniPath(const std::string& gameCode);

// The folder "temp/" in the executable's folder, created when missing.
std::string GetTempDir();

// The folder "Sound/" in the executable's folder, whose sub-folders hold sound sets.
std::string GetSoundDir();

// The platform INI: "wmrh.ini" in the system folder.
std::string GetPlatformIniPath();

// The platform's program: key "ExePath" of section "SYSTEM" of the platform INI, empty when not set.
std::string GetPlatformExePath();

// The folder of the platform's program, empty when there is none.
std::string GetPlatformDir();

// The lobby's INI "ZareRavo.ini" in the platform folder (section "PROXY").
std::string GetLobbyIniPath();

// The per-user file "users/<user id>.dat" in the platform folder (section "PLAYER").
std::string GetUserDataPath(int userId);

// The portrait folder "Share/Image/portrait/" in the platform folder.
std::string GetPortraitDir();

// The chat's face folder "Share/Image/face/" in the platform folder.
std::string GetFaceDir();

// The advert pane's allowed-site list "Share/advert/domain.dat" in the platform folder.
std::string GetAdvertDomainFile();
