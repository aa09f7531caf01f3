/*
 * Builds paths as strings, starting from the executable's folder for the client and from the INI's
 * ExePath entry for the platform. No path is kept between calls: each platform path goes through
 * the INI lookup again, and all those below the platform folder share one helper that handles a
 * missing folder.
 */
#include "framework/Paths.h"

#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace {
std::string InPlatformDir(const std::string& relative)
{
    const std::string dir = GetPlatformDir();
    // Appending to an empty folder would give a relative path such as "users/7.dat".
    return dir.empty() ? std::string() : dir + relative;
}
} // namespace

std::string GetExeDir()
{
    return GetExecutableDir();
}

std::string GetGameIniPath(const std::string& gameCode)
{
    return GetExeDir() + gameCode + ".ini";
}

std::string GetSkinIniPath(const std::string& gameCode)
{
    return GetPrivateProfileString("SKIN", "Path", "", GetGameIniPath(gameCode));
}

std::string GetTempDir()
{
    std::string dir = GetExeDir() + "temp/";
    CreateFolder(dir);
    return dir;
}

std::string GetSoundDir()
{
    return GetExeDir() + "Sound/";
}

std::string GetPlatformIniPath()
{
    // The separator is added here, whereas GetExeDir already ends in one.
    return GetSystemDir() + "/wmrh.ini";
}

std::string GetPlatformExePath()
{
    return GetPrivateProfileString("SYSTEM", "ExePath", "", GetPlatformIniPath());
}

std::string GetPlatformDir()
{
    return DirectoryOf(GetPlatformExePath());
}

std::string GetLobbyIniPath()
{
    return InPlatformDir("ZareRavo.ini");
}

std::string GetUserDataPath(int userId)
{
    return InPlatformDir("users/" + std::to_string(userId) + ".dat");
}

std::string GetPortraitDir()
{
    return InPlatformDir("Share/Image/portrait/");
}

std::string GetFaceDir()
{
    return InPlatformDir("Share/Image/face/");
}

std::string GetAdvertDomainFile()
{
    return InPlatformDir("Share/advert/domain.dat");
}
