/*
 * Fills a proxy settings record from an INI file, key by key, with a default passed for each key.
 */
#include "framework/ProxySettings.h"

#include "platform/IniFile.h"

ProxySettings ReadProxySettingsFile(const std::string& path)
{
    ProxySettings s;
    s.Need = static_cast<std::uint32_t>(GetPrivateProfileInt("PROXY", "Need", 0, path));
    s.Port = static_cast<std::uint32_t>(GetPrivateProfileInt("PROXY", "Port", 1080, path));
    s.Sock = static_cast<std::uint32_t>(GetPrivateProfileInt("PROXY", "Sock", 3, path));
    // Each text call gets its own field's size, which bounds what is written there.
    GetPrivateProfileString("PROXY", "Host", "", s.Host, sizeof s.Host, path);
    GetPrivateProfileString("PROXY", "User", "", s.User, sizeof s.User, path);
    GetPrivateProfileString("PROXY", "pwd", "", s.pwd, sizeof s.pwd, path);
    return s;
}
