// ProxySettings: how the client reaches the game server, from section "PROXY" of the lobby's INI file (108
// bytes, the record the lobby writes): Need 0 connects directly, anything else through the proxy of type Sock
// (ProxyType: 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4 HTTP/1.1 CONNECT) at Host:Port, with User and pwd. The three texts
// are NUL-terminated GBK fields of 32 bytes (at most 31 bytes each, never cut inside a character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ProxySettings {
    std::uint32_t Need = 0;    // +0
    std::uint32_t Port = 1080; // +4
    std::uint32_t Sock = 3;    // +8
    char Host[32] = {};        // +12
    char User[32] = {};        // +44
    char pwd[32] = {};         // +76
};
static_assert(sizeof(ProxySettings) == 108 && offsetof(ProxySettings, Host) == 12 &&
              offsetof(ProxySettings, User) == 44 && offsetof(ProxySettings, pwd) == 76);

// Reads the six keys of section "PROXY" of the INI file at `path` (defaults: Need 0, Port 1080, Sock 3, empty
// texts; a missing file gives the defaults).
ProxySettings ReadProxySettingsFile(const std::string& path);
