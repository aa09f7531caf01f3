#include "platform/MachineAddress.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One interface folder of a fake /sys/class/net.
void AddInterface(const TempFolder& root, const std::string& name, const std::string& type, const std::string& mac,
                  int index, bool device, bool wireless = false)
{
    root.Write(name + "/type", type + "\n");
    root.Write(name + "/address", mac + "\n");
    root.Write(name + "/ifindex", std::to_string(index) + "\n");
    if (device) {
        std::filesystem::create_directories(root / ("devices/" + name));
        std::filesystem::create_directory_symlink(root / ("devices/" + name), root / (name + "/device"));
    }
    if (wireless)
        std::filesystem::create_directories(root / (name + "/wireless"));
}

TEST(MachineAddress, OnlyPhysicalWiredEthernetInIndexOrder)
{
    TempFolder root;
    AddInterface(root, "lo", "772", "00:00:00:00:00:00", 1, false);
    AddInterface(root, "eth1", "1", "02:42:ac:11:00:09", 5, true);
    AddInterface(root, "enp3s0", "1", "00:1A:2b:3c:4d:5e", 2, true);
    AddInterface(root, "wlan0", "1", "aa:aa:aa:aa:aa:aa", 3, true, true); // wireless
    AddInterface(root, "docker0", "1", "bb:bb:bb:bb:bb:bb", 4, false);    // virtual: no device
    AddInterface(root, "ib0", "32", "cc:cc:cc:cc:cc:cc", 6, true);        // not Ethernet
    AddInterface(root, "bad0", "1", "not-a-mac", 7, true);
    SetNetClassRoot(root.Path());
    std::vector<EthernetAddress> list;
    ASSERT_TRUE(ListEthernetAddresses(list));
    SetNetClassRoot("");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "enp3s0");
    EXPECT_EQ(list[0].bytes, (std::array<unsigned char, 6>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_EQ(list[1].name, "eth1");
    EXPECT_EQ(list[1].index, 5);
}

TEST(MachineAddress, AnUnreadableListIsAFailure)
{
    SetNetClassRoot("/nonexistent/qnbe-net");
    std::vector<EthernetAddress> list(1);
    EXPECT_FALSE(ListEthernetAddresses(list));
    EXPECT_TRUE(list.empty());
    SetNetClassRoot("");
    EXPECT_TRUE(ListEthernetAddresses(list)); // the real list can be read here, whatever it holds
}

} // namespace
