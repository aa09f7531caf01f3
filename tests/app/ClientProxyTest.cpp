// The client's start through the proxy of the lobby's settings, end to end: a proxy that is not there and a live
// proxy daemon (microsocks) that refuses the user each end the start with the proxy's text and the report; the
// same daemon with the right user carries the client to the table.
#include "ClientRun.h"
#include "ProxyFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ClientProxyTest : public ::testing::Test
{
protected:
    // The platform's folder (found through the platform INI of the system folder) with the lobby's INI and its
    // proxy section; the client started by the lobby reads it there.
    void UseProxy(unsigned short port, const std::string& user, const std::string& password)
    {
        const std::string platform = m_settings / "platform";
        m_settings.Write("system/wmrh.ini", "[SYSTEM]\r\nExePath=" + platform + "/lobby\r\n");
        m_settings.Write("platform/ZareRavo.ini", "[PROXY]\r\nNeed=1\r\nPort=" + std::to_string(port) +
                                                      "\r\nSock=3\r\nHost=127.0.0.1\r\nUser=" + user +
                                                      "\r\npwd=" + password + "\r\n");
        setenv("QNBE_SYSTEM_DIR", (m_settings / "system").c_str(), 1);
    }
    void TearDown() override { unsetenv("QNBE_SYSTEM_DIR"); }

    static std::vector<long long> ReportCount(PeerProcess& lobby)
    {
        std::vector<long long> reports;
        for (const std::string& line : lobby.Lines())
            if (line.find("\"dir\": \"in\", \"kind\": 2") != std::string::npos &&
                line.find("\"msg\": \"0x4a\"") != std::string::npos)
                reports.push_back(1);
        return reports;
    }

    TempFolder m_settings;
};

} // namespace

TEST_F(ClientProxyTest, ADeadProxyEndsTheStartWithItsText)
{
    UseProxy(proxytest::FreeLoopbackPort(), "", "");
    ClientRun run;
    ClientRunOptions options;
    options.game = 31;
    ASSERT_TRUE(run.Start(options));
    EXPECT_TRUE(run.Wait({ClientRun::Probe("wait 无法连接代理服务器【127.0.0.1】，请检查设置是否正确。")}, 15000));
    EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 1"}, 10000));
    EXPECT_EQ(ReportCount(run.Lobby()).size(), 1u);
}

TEST_F(ClientProxyTest, ALiveProxyRefusingTheUserEndsTheStartAndTheRightUserGetsThrough)
{
    ASSERT_TRUE(proxytest::HaveProgram("/usr/bin/microsocks")) << "install the Debian package microsocks";
    const unsigned short proxyPort = proxytest::FreeLoopbackPort();
    proxytest::Child microsocks;
    ASSERT_TRUE(microsocks.Start(
        {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(proxyPort), "-u", "alice", "-P", "secret"},
        m_settings / "microsocks.log", false));
    ASSERT_TRUE(proxytest::WaitForListener(proxyPort, 15000));

    {
        UseProxy(proxyPort, "alice", "wrong");
        ClientRun run;
        ClientRunOptions options;
        options.game = 32;
        ASSERT_TRUE(run.Start(options));
        EXPECT_TRUE(run.Wait({ClientRun::Probe("wait 无法连接代理服务器【127.0.0.1】，请检查设置是否正确。")}, 15000));
        EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 1"}, 10000));
        EXPECT_EQ(ReportCount(run.Lobby()).size(), 1u);
        EXPECT_FALSE(run.Server().WaitFor({"\"event\":\"greeting\""}, 100));
    }
    {
        UseProxy(proxyPort, "alice", "secret");
        ClientRun run;
        ClientRunOptions options;
        options.game = 33;
        ASSERT_TRUE(run.Start(options));
        EXPECT_TRUE(run.Wait({ClientRun::Probe("shown")}, 15000));
        EXPECT_TRUE(run.Server().WaitFor({"\"event\":\"sent\"", "\"code\":200500"}));
        ASSERT_TRUE(run.Lobby().Control("client close"));
        EXPECT_TRUE(run.Wait({"\"ev\": \"client-exit\"", "\"code\": 0"}, 10000));
    }
}
