// Hardware addresses of the machine's physical Ethernet interfaces, in place of the Windows adapter list. Read
// from /sys/class/net: an interface counts when its link type is Ethernet (1), its address has 6 bytes, it sits on
// a device (virtual bridges, tunnels and containers' pairs have none) and it is not wireless. They come in the
// order of their interface index, so the answer stays the same from run to run.
#pragma once

#include <array>
#include <string>
#include <vector>

struct EthernetAddress {
    std::string name; // interface name, e.g. "eth0"
    int index = 0;    // interface index
    std::array<unsigned char, 6> bytes{};
};

// Fills `out` with the physical Ethernet interfaces; false when the interface list cannot be read at all.
bool ListEthernetAddresses(std::vector<EthernetAddress>& out);

// Reads the interface list from another folder laid out like /sys/class/net (tests); empty restores it.
void SetNetClassRoot(const std::string& root);
