// The proxy settings from section "PROXY" of the lobby's INI file.
#include "TempFolder.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// Every case goes through a connection of its own and all six settings are compared, so a key the
// INI text leaves out must come back as its default: 0, 1080, 3 and three empty strings.
TEST(ProxySettings, FromTheLobbyIni)
{
    TempFolder folder;
    CGameApp app("qnbe", 31310, 6, 1);
    const struct {
        const char* name;
        std::string ini;
        ProxySettings expected;
    } cases[] = {
        {"no file", "", ProxySettings{0, 1080, 3, "", "", ""}},
        {"other section only", "[OTHER]\r\nNeed=1\r\n", ProxySettings{0, 1080, 3, "", "", ""}},
        {"all keys", "[proxy]\r\nneed=1\r\nPort=3128\r\nSock=4\r\nHost=proxy.example\r\nUser=alice\r\npwd=s3cret\r\n",
         ProxySettings{1, 3128, 4, "proxy.example", "alice", "s3cret"}},
        {"long host cut to 31 bytes", "[PROXY]\r\nHost=" + std::string(40, 'h') + "\r\n",
         ProxySettings{0, 1080, 3, "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for a missing file: nothing is written, and the path names a file
        // this test never creates.
        const std::string path = c.ini.empty() ? folder / "missing.ini" : folder.Write("ZareRavo.ini", c.ini);
        // Made anew for each case, so values read by one case cannot pass for the defaults of the
        // next.
        CGameConnection connection{app};
        connection.ReadProxySettings(path);
        const ProxySettings& s = connection.GetProxySettings();
        EXPECT_EQ(s.Need, c.expected.Need);
        EXPECT_EQ(s.Port, c.expected.Port);
        EXPECT_EQ(s.Sock, c.expected.Sock);
        EXPECT_STREQ(s.Host, c.expected.Host);
        EXPECT_STREQ(s.User, c.expected.User);
        EXPECT_STREQ(s.pwd, c.expected.pwd);
        EXPECT_EQ(connection.GetProxyHost(), c.expected.Host);
    }
    // A GBK name is never cut inside a character: 15 characters (30 bytes) and one more do not fit 31 bytes.
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += Gbk(u8"象");
    CGameConnection connection{app};
    connection.ReadProxySettings(folder.Write("gbk.ini", "[PROXY]\r\nUser=" + name + "\r\n"));
    // Sixteen characters of two bytes make 32 bytes. Byte 31 would be the first half of the last
    // character, so the expected text ends at 30 although one more byte has room.
    EXPECT_EQ(std::string(connection.GetProxySettings().User), name.substr(0, 30));
}

} // namespace
