// The game connection through a real proxy daemon (microsocks, SOCKS5 on 127.0.0.1) to the Python game server:
// the proxy settings with Need = 1 route the connection, the greeting and requests go through the tunnel, and a
// proxy that is not there or never answers fails within the 10-second connect time with the proxy-failed flag.
#include "PeerProcess.h"
#include "ProxyFixtures.h"
#include "TempFolder.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/RequestIds.h"
#include "platform/Resolver.h"
#include "platform/Socket.h"
#include "platform/Text.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class ConnectionProxy : public ::testing::Test
{
protected:
    ConnectionProxy() : app("qnbe", 31310, 6, 1) {}
    void SetUp() override { SetResolverHook(ResolveLoopbackOnly); }
    void TearDown() override
    {
        connection.Disconnect();
        SetResolverHook({});
    }

    // The lobby's INI with the given proxy section, read the way the start-up reads it.
    void UseProxy(int type, unsigned short port, const std::string& user = "", const std::string& password = "")
    {
        const std::string path = folder.Write(
            "ZareRavo.ini", "[PROXY]\r\nNeed=1\r\nPort=" + std::to_string(port) + "\r\nSock=" + std::to_string(type) +
                                "\r\nHost=127.0.0.1\r\nUser=" + user + "\r\npwd=" + password + "\r\n");
        connection.ReadProxySettings(path);
        connection.InitCodec();
    }

    TempFolder folder;
    CGameApp app;
    CGameConnection connection{app};
};

TEST_F(ConnectionProxy, ThroughMicrosocks)
{
    ASSERT_TRUE(proxytest::HaveProgram("/usr/bin/microsocks")) << "install the Debian package microsocks";
    PeerProcess server;
    ASSERT_TRUE(
        server.Start("tests/peer/gameserver.py", R"({"catalogue": {"version": [6, 1]}})", {"--module", "catalogue"}));
    const unsigned short proxyPort = proxytest::FreeLoopbackPort();
    proxytest::Child microsocks;
    ASSERT_TRUE(microsocks.Start(
        {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(proxyPort), "-u", "alice", "-P", "secret"},
        folder / "microsocks.log", false));
    ASSERT_TRUE(proxytest::WaitForListener(proxyPort, 15000));

    UseProxy(3, proxyPort, "alice", "secret");
    int proxyFailed = 0;
    ASSERT_EQ(connection.Connect("", "127.0.0.1", server.Port(), &proxyFailed), 1);
    EXPECT_EQ(proxyFailed, 0);
    EXPECT_TRUE(server.WaitFor({"\"event\":\"greeting\"", "\"ok\":true"}));
    std::string text;
    int major = 0, minor = 0;
    EXPECT_EQ(connection.CheckVersion(text, &major, &minor), 1);
    EXPECT_EQ(connection.SendChatToAll("via proxy"), 1);
    EXPECT_TRUE(server.WaitFor({"\"event\":\"message\"", "\"code\":201211", "\"wanted\":0"}));
    // The socket handed over by the proxy belongs to the transport alone: one disconnect closes it once.
    EXPECT_EQ(connection.Disconnect(), 1);
    EXPECT_TRUE(server.WaitFor({"\"event\":\"eof\""}));
    EXPECT_EQ(connection.Disconnect(), 1);
    EXPECT_EQ(connection.CallPlayer(1), 0);

    // Wrong credentials: the proxy refuses, at once, and the flag names the proxy as the cause.
    UseProxy(3, proxyPort, "alice", "wrong");
    proxyFailed = 0;
    EXPECT_EQ(connection.Connect("", "127.0.0.1", server.Port(), &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 1);
    EXPECT_EQ(connection.GetProxyHost(), "127.0.0.1");
}

TEST_F(ConnectionProxy, UnreachableProxyFailsWithinTenSeconds)
{
    // Nothing listens on one port; on the other a socket listens but never answers the handshake.
    const unsigned short closedPort = proxytest::FreeLoopbackPort();
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t len = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &len);
    const unsigned short silentPort = ntohs(address.sin_port);

    for (unsigned short port : {closedPort, silentPort}) {
        SCOPED_TRACE(port);
        UseProxy(3, port);
        int proxyFailed = 0;
        const auto start = Clock::now();
        EXPECT_EQ(connection.Connect("", "127.0.0.1", 9, &proxyFailed), 0);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(proxyFailed, 1);
        EXPECT_LE(took, 11000);
        EXPECT_EQ(connection.IsConnected(), 0);
    }
    close(silent);
}

} // namespace
