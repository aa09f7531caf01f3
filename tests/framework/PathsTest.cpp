#include "framework/Paths.h"

#include "TempFolder.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

namespace {

class Paths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExecutableDirOverride(m_exe.Path());
        SetSystemDirOverride(m_system.Path());
    }
    void TearDown() override
    {
        SetExecutableDirOverride("");
        SetSystemDirOverride("");
    }
    TempFolder m_exe;
    TempFolder m_system;
};

TEST_F(Paths, ClientFilesBesideTheExecutable)
{
    const std::string exe = m_exe.Path() + "/";
    EXPECT_EQ(GetExeDir(), exe);
    EXPECT_EQ(GetGameIniPath("qnbe"), exe + "qnbe.ini");
    EXPECT_EQ(GetSoundDir(), exe + "Sound/");
    EXPECT_FALSE(FolderExists(exe + "temp"));
    EXPECT_EQ(GetTempDir(), exe + "temp/");
    EXPECT_TRUE(FolderExists(exe + "temp")); // created when missing
    EXPECT_EQ(GetSkinIniPath("qnbe"), "");
    WritePrivateProfileString("SKIN", "Path", "/skins/blue/skin.ini", GetGameIniPath("qnbe"));
    EXPECT_EQ(GetSkinIniPath("qnbe"), "/skins/blue/skin.ini");
}

TEST_F(Paths, PlatformFilesInTheFolderOfThePlatformProgram)
{
    EXPECT_EQ(GetPlatformIniPath(), m_system.Path() + "/wmrh.ini");
    // No platform program: no platform paths at all, rather than paths in the current folder.
    for (const std::string& path :
         {GetPlatformDir(), GetLobbyIniPath(), GetUserDataPath(5), GetPortraitDir(), GetFaceDir(), GetAdvertDomainFile()})
        EXPECT_EQ(path, "");
    WritePrivateProfileString("SYSTEM", "ExePath", "lobby-without-folder", GetPlatformIniPath());
    EXPECT_EQ(GetLobbyIniPath(), "");

    WritePrivateProfileString("SYSTEM", "ExePath", "/opt/\xC6\xE5 platform/bin/lobby", GetPlatformIniPath());
    const std::string dir = "/opt/\xC6\xE5 platform/bin/";
    EXPECT_EQ(GetPlatformExePath(), dir + "lobby");
    EXPECT_EQ(GetPlatformDir(), dir);
    EXPECT_EQ(GetLobbyIniPath(), dir + "ZareRavo.ini");
    EXPECT_EQ(GetUserDataPath(1001), dir + "users/1001.dat");
    EXPECT_EQ(GetPortraitDir(), dir + "Share/Image/portrait/");
    EXPECT_EQ(GetFaceDir(), dir + "Share/Image/face/");
    EXPECT_EQ(GetAdvertDomainFile(), dir + "Share/advert/domain.dat");
}

} // namespace
