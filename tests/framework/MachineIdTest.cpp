#include "framework/MachineId.h"

#include "TempFolder.h"
#include "framework/Paths.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MachineAddress.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

class MachineId : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMachineIdCache();
        SetNetClassRoot(m_net.Path());
        SetSystemDirOverride(m_system.Path());
    }
    void TearDown() override
    {
        SetNetClassRoot("");
        SetSystemDirOverride("");
        SetRandomHook({});
        ResetMachineIdCache();
    }
    void AddEthernet(const std::string& name, const std::string& mac, int index)
    {
        m_net.Write(name + "/type", "1\n");
        m_net.Write(name + "/address", mac + "\n");
        m_net.Write(name + "/ifindex", std::to_string(index) + "\n");
        std::filesystem::create_directories(m_net / ("dev-" + name));
        std::filesystem::create_directory_symlink(m_net / ("dev-" + name), m_net / (name + "/device"));
    }
    std::string Ini() const { return m_system.Read("wmrh.ini"); }

    TempFolder m_net;
    TempFolder m_system;
};

TEST_F(MachineId, OneAdapterGivesItsDigitsAndLeavesTheIniAlone)
{
    AddEthernet("eth0", "00:1a:2B:3c:4d:5e", 2);
    EXPECT_EQ(GetMachineId(), "001a2b3c4d5e" + std::string(19, '0'));
    EXPECT_FALSE(std::filesystem::exists(m_system / "wmrh.ini"));
    char field[kMachineIdSize];
    std::memset(field, 'x', sizeof field);
    GetMachineId(field);
    EXPECT_EQ(std::string(field), "001a2b3c4d5e" + std::string(19, '0'));
}

TEST_F(MachineId, SeveralAdaptersInIndexOrderCutTo31Digits)
{
    AddEthernet("eth1", "11:11:11:11:11:11", 3);
    AddEthernet("eth0", "22:22:22:22:22:22", 2);
    AddEthernet("eth2", "33:33:33:33:33:33", 4);
    EXPECT_EQ(GetMachineId(), "2222222222221111111111113333333");
    unsigned char buffer[128];
    EXPECT_EQ(GetMacAddresses(buffer), 3);
    EXPECT_EQ(buffer[18], 0);
}

TEST_F(MachineId, WithoutAdaptersTheStoredIdTrimmed)
{
    m_system.Write("wmrh.ini", "[SYSTEM]\r\nUniqueID=\"  stored-id  \"\r\n");
    EXPECT_EQ(GetMachineId(), "stored-id");
    ResetMachineIdCache();
    m_system.Write("wmrh.ini", "[SYSTEM]\r\nUniqueID=" + std::string(40, 'u') + "\r\n");
    EXPECT_EQ(GetMachineId(), std::string(31, 'u')); // at most 31 characters
}

TEST_F(MachineId, ANewIdIsStoredAndKeptForTheRun)
{
    SetRandomHook([](void* p, std::size_t n) {
        std::memset(p, 0xAB, n);
        return true;
    });
    const std::string id = GetMachineId();
    EXPECT_EQ(id, "ababababababababababababababab");
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "UniqueID", "", GetPlatformIniPath()), id);
    SetRandomHook([](void* p, std::size_t n) {
        std::memset(p, 0xCD, n);
        return true;
    });
    EXPECT_EQ(GetMachineId(), id); // asked again: the same id, no new one
}

TEST_F(MachineId, StaysTheSameWhenThePlatformIniCannotBeWritten)
{
    // A folder where the file should be: no one, root included, can write the id there.
    std::filesystem::create_directories(m_system / "wmrh.ini");
    const std::string id = GetMachineId();
    EXPECT_EQ(id.size(), 30u);
    EXPECT_TRUE(std::filesystem::is_directory(m_system / "wmrh.ini"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetMachineId(), id);
}

TEST_F(MachineId, AnUnreadableAdapterListFallsBackToTheIni)
{
    SetNetClassRoot("/nonexistent/qnbe-net");
    unsigned char buffer[128];
    EXPECT_EQ(GetMacAddresses(buffer), -1);
    m_system.Write("wmrh.ini", "[SYSTEM]\nUniqueID=abc\n");
    EXPECT_EQ(GetMachineId(), "abc");
}

} // namespace
