// The proxy socket against the real proxy daemons of Debian: dante (SOCKS4, SOCKS5), microsocks (SOCKS5 with
// user name and password), OpenSSH's ssh -D (SOCKS4A by name), tinyproxy and squid (HTTP CONNECT with and without
// Basic credentials). Each daemon runs from a temp folder with its own configuration on 127.0.0.1 and a free port
// and is stopped by its pid. The target behind the proxy is a small loopback server in this process that greets
// with "GAME" and answers "ping" with "pong".
#include "ListeningProxy.h"
#include "ProxyFixtures.h"
#include "platform/Clock.h"
#include "platform/Resolver.h"
#include "transport/CBlockingProxySocket.h"
#include "transport/CNetSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using proxytest::Child;
using proxytest::FreeLoopbackPort;
using proxytest::HaveProgram;
using proxytest::ListeningProxy;
using proxytest::LookUpUser;
using proxytest::LoopbackListener;
using proxytest::ReadExactly;
using proxytest::SendAllBlocking;
using proxytest::TempDir;
using proxytest::WaitForListener;

namespace {

bool ResolveNumericOnly(const std::string& host, in_addr* out)
{
    return inet_pton(AF_INET, host.c_str(), out) == 1;
}

std::string ReadTemplate(const std::string& name)
{
    std::ifstream in(std::string(QNBE_SOURCE_DIR) + "/tests/transport/proxy/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The template with every @KEY@ replaced.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values) {
        const std::string mark = "@" + key + "@";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// The loopback target, on 127.0.0.1 and ::1 (the daemons reach it by the name "localhost" too): accepts
// connections for a bounded time; each gets "GAME", and "ping" is answered "pong".
class Target
{
public:
    Target() : m_thread([this] { Serve(); }) {}
    ~Target()
    {
        m_stop = true;
        m_thread.join();
    }
    unsigned short Port() const { return m_listener.Port(); }

private:
    void Serve()
    {
        const std::uint64_t end = MonotonicMs() + 200000;
        while (!m_stop && MonotonicMs() < end) {
            const int c = m_listener.Accept(50);
            if (c < 0)
                continue;
            std::string got;
            if (SendAllBlocking(c, "GAME", 1000) && ReadExactly(c, 4, &got, 5000) && got == "ping")
                SendAllBlocking(c, "pong", 1000);
            close(c);
        }
    }

    LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Through the connected, detached socket: the target's greeting, then one exchange.
void CheckThrough(int fd)
{
    ASSERT_GE(fd, 0);
    std::string got;
    EXPECT_TRUE(ReadExactly(fd, 4, &got, 5000));
    EXPECT_EQ(got, "GAME");
    EXPECT_TRUE(SendAllBlocking(fd, "ping", 1000));
    EXPECT_TRUE(ReadExactly(fd, 4, &got, 5000));
    EXPECT_EQ(got, "pong");
    close(fd);
}

class RealProxy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_target.Port(), 0) << "no loopback port for the target";
        SetResolverHook(ResolveLoopbackOnly);
    }
    void TearDown() override { SetResolverHook({}); }

    // Starts a daemon and waits for its port; the test fails with the package's name when it is missing.
    void StartDaemon(Child& child, const std::string& package, const std::vector<std::string>& argv,
                     unsigned short port, const std::string& log)
    {
        ASSERT_TRUE(HaveProgram(argv[0])) << argv[0] << " is missing: install the Debian package " << package;
        ASSERT_TRUE(child.Start(argv, log, false)) << "cannot start " << argv[0];
        ASSERT_TRUE(WaitForListener(port, 15000)) << argv[0] << " does not listen; its log: " << ReadLog(log);
    }

    static std::string ReadLog(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // One connect through the proxy: 1 and the tunnel works, or 0 with the given proxy error, at once.
    void ExpectConnect(const char* host, int type, unsigned short proxyPort, const char* user, const char* password,
                       bool ok, int proxyError = PROXYERROR_NONE)
    {
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        const int result =
            s.ConnectWithTimeout(host, m_target.Port(), type, "127.0.0.1", proxyPort, user, password, 10, 1);
        EXPECT_EQ(result, ok ? 1 : 0);
        if (result == 1) {
            CheckThrough(s.Detach());
        } else if (!ok) {
            EXPECT_EQ(s.GetProxyError(), proxyError);
            EXPECT_LT(MonotonicMs() - start, 5000u);
        }
    }

    // dante on a free port with the given socksmethod line.
    void StartDante(Child& dante, const std::string& method, unsigned short* port)
    {
        *port = FreeLoopbackPort();
        // Started by root, dante works as nobody; started by another user, as that user (it cannot switch).
        proxytest::UserEntry me;
        ASSERT_TRUE(LookUpUser(nullptr, &me));
        const bool root = getuid() == 0;
        ASSERT_TRUE(m_dir.Write("danted.conf",
                                Fill(ReadTemplate("danted.conf.in"), {{"PORT", std::to_string(*port)},
                                                                      {"SOCKSMETHOD", method},
                                                                      {"PRIVILEGED", root ? "root" : me.name},
                                                                      {"UNPRIVILEGED", root ? "nobody" : me.name}})));
        ASSERT_NO_FATAL_FAILURE(StartDaemon(dante, "dante-server",
                                            {"/usr/sbin/danted", "-f", m_dir.File("danted.conf"), "-N", "1"}, *port,
                                            m_dir.File("danted.log")));
    }

    // microsocks with the user "alice" and the password "secret".
    void StartMicrosocks(Child& microsocks, unsigned short* port)
    {
        *port = FreeLoopbackPort();
        ASSERT_NO_FATAL_FAILURE(StartDaemon(
            microsocks, "microsocks",
            {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(*port), "-u", "alice", "-P", "secret"},
            *port, m_dir.File("microsocks.log")));
    }

    // sshd from its own configuration and keys, and ssh -D logged on to it as the current user with a key.
    void StartSshSocks(Child& sshd, Child& ssh, unsigned short* socksPort)
    {
        for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
            ASSERT_TRUE(HaveProgram(program)) << program << " is missing: install openssh-server and openssh-client";
        for (const char* key : {"hostkey", "userkey"}) {
            Child keygen;
            ASSERT_TRUE(keygen.Start({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", m_dir.File(key)},
                                     m_dir.File("keygen.log"), false));
            for (int i = 0; i < 500 && keygen.Running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_FALSE(keygen.Running());
        }
        ASSERT_TRUE(m_dir.Write("authorized_keys", ReadLog(m_dir.File("userkey.pub")), 0600));
        const unsigned short sshPort = FreeLoopbackPort();
        ASSERT_TRUE(m_dir.Write("sshd_config", Fill(ReadTemplate("sshd_config.in"),
                                                    {{"PORT", std::to_string(sshPort)}, {"DIR", m_dir.Path()}})));
        mkdir("/run/sshd", 0755); // sshd's privilege-separation folder
        ASSERT_NO_FATAL_FAILURE(StartDaemon(sshd, "openssh-server",
                                            {"/usr/sbin/sshd", "-D", "-e", "-f", m_dir.File("sshd_config")}, sshPort,
                                            m_dir.File("sshd.log")));
        proxytest::UserEntry me;
        ASSERT_TRUE(LookUpUser(nullptr, &me));
        *socksPort = FreeLoopbackPort();
        ASSERT_NO_FATAL_FAILURE(
            StartDaemon(ssh, "openssh-client",
                        {"/usr/bin/ssh", "-N", "-D", "127.0.0.1:" + std::to_string(*socksPort), "-p",
                         std::to_string(sshPort), "-i", m_dir.File("userkey"), "-F", "/dev/null", "-o",
                         "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o",
                         "ExitOnForwardFailure=yes", me.name + "@127.0.0.1"},
                        *socksPort, m_dir.File("ssh.log")));
    }

    // tinyproxy, with "BasicAuth user pass" when `auth`.
    void StartTinyproxy(Child& tinyproxy, bool auth, unsigned short* port)
    {
        ASSERT_TRUE(HaveProgram("/usr/bin/tinyproxy")) << "/usr/bin/tinyproxy is missing: install tinyproxy";
        chmod(m_dir.Path().c_str(), 0777); // tinyproxy drops to nobody and writes its log here
        *port = FreeLoopbackPort();
        const std::string name = auth ? "tinyproxy-auth.conf" : "tinyproxy.conf";
        ASSERT_TRUE(
            m_dir.Write(name, Fill(ReadTemplate("tinyproxy.conf.in"), {{"PORT", std::to_string(*port)},
                                                                       {"DIR", m_dir.Path()},
                                                                       {"AUTH", auth ? "BasicAuth user pass" : ""}})));
        ASSERT_NO_FATAL_FAILURE(StartDaemon(tinyproxy, "tinyproxy",
                                            {"/usr/bin/tinyproxy", "-d", "-c", m_dir.File(name)}, *port,
                                            m_dir.File("tinyproxy.err")));
    }

    // squid from its own configuration, with basic_ncsa_auth and the user "user", password "pass", when `auth`.
    void StartSquid(Child& squid, bool auth, unsigned short* port)
    {
        ASSERT_TRUE(HaveProgram("/usr/sbin/squid")) << "/usr/sbin/squid is missing: install squid";
        ASSERT_TRUE(HaveProgram("/usr/lib/squid/basic_ncsa_auth")) << "basic_ncsa_auth is missing: install squid";
        // Started by root, squid works as user proxy and must read and write its folder; started by another
        // user, it stays that user.
        if (getuid() == 0) {
            proxytest::UserEntry proxyUser;
            ASSERT_TRUE(LookUpUser("proxy", &proxyUser)) << "no user proxy: install squid";
            chmod(m_dir.Path().c_str(), 0755);
            ASSERT_EQ(chown(m_dir.Path().c_str(), proxyUser.uid, proxyUser.gid), 0);
        }
        if (auth) {
            // The password file in the Apache MD5 form that basic_ncsa_auth reads.
            ASSERT_TRUE(HaveProgram("/usr/bin/openssl")) << "/usr/bin/openssl is missing: install openssl";
            Child openssl;
            ASSERT_TRUE(openssl.Start({"/usr/bin/openssl", "passwd", "-apr1", "pass"}));
            std::string hash;
            ASSERT_TRUE(openssl.ReadLine(&hash, 10000));
            ASSERT_TRUE(m_dir.Write("passwd", "user:" + hash + "\n"));
        }
        *port = FreeLoopbackPort();
        const std::string name = auth ? "squid-auth.conf" : "squid.conf";
        const std::string authLines = "auth_param basic program /usr/lib/squid/basic_ncsa_auth " +
                                      m_dir.File("passwd") + "\nacl authed proxy_auth REQUIRED";
        ASSERT_TRUE(m_dir.Write(name, Fill(ReadTemplate("squid.conf.in"), {{"PORT", std::to_string(*port)},
                                                                           {"DIR", m_dir.Path()},
                                                                           {"AUTH", auth ? authLines : ""},
                                                                           {"AUTHED", auth ? "authed" : ""}})));
        ASSERT_NO_FATAL_FAILURE(StartDaemon(squid, "squid", {"/usr/sbin/squid", "-N", "-f", m_dir.File(name)}, *port,
                                            m_dir.File(auth ? "squid-auth.err" : "squid.err")));
    }

    // An HTTP proxy started by `start`, open and then asking for the user "user" with the password "pass":
    // the open one lets anybody through, the other only the right credentials.
    template <typename Start> void ExpectHttpProxyConnects(Start start, const char* authName)
    {
        for (bool auth : {false, true}) {
            SCOPED_TRACE(auth ? authName : "open");
            Child proxy;
            unsigned short port = 0;
            ASSERT_NO_FATAL_FAILURE(start(proxy, auth, &port));
            ExpectConnect("localhost", PROXY_HTTP11, port, "", "", !auth, PROXYERROR_REQUESTFAILED);
            ExpectConnect("127.0.0.1", PROXY_HTTP11, port, "user", "pass", true);
            if (auth)
                ExpectConnect("localhost", PROXY_HTTP11, port, "user", "wrong", false, PROXYERROR_REQUESTFAILED);
        }
    }

    Target m_target;
    TempDir m_dir;
};

} // namespace

TEST_F(RealProxy, DanteSocks4AndSocks5)
{
    Child dante;
    unsigned short port = 0;
    ASSERT_NO_FATAL_FAILURE(StartDante(dante, "none", &port));
    {
        SCOPED_TRACE("socks4 by address");
        ExpectConnect("127.0.0.1", PROXY_SOCKS4, port, "", "", true);
    }
    {
        SCOPED_TRACE("socks5 by address");
        ExpectConnect("localhost", PROXY_SOCKS5, port, "", "", true);
    }
    SetResolverHook(ResolveNumericOnly);
    {
        SCOPED_TRACE("socks5 by name");
        ExpectConnect("localhost", PROXY_SOCKS5, port, "", "", true);
    }
    {
        SCOPED_TRACE("socks4a by name: dante does not do it and refuses");
        ExpectConnect("localhost", PROXY_SOCKS4A, port, "", "", false, PROXYERROR_REQUESTFAILED);
    }
}

TEST_F(RealProxy, DanteOfferingBothMethodsTakesAnEmptyUserAsNone)
{
    // This dante picks user name and password whenever it is offered, and refuses an empty name.
    Child dante;
    unsigned short port = 0;
    ASSERT_NO_FATAL_FAILURE(StartDante(dante, "username none", &port));
    ExpectConnect("127.0.0.1", PROXY_SOCKS5, port, "", "", true);
    ExpectConnect("127.0.0.1", PROXY_SOCKS5, port, "", "secret", true);
}

TEST_F(RealProxy, MicrosocksUserAndPassword)
{
    Child microsocks;
    unsigned short port = 0;
    ASSERT_NO_FATAL_FAILURE(StartMicrosocks(microsocks, &port));
    {
        SCOPED_TRACE("good");
        ExpectConnect("127.0.0.1", PROXY_SOCKS5, port, "alice", "secret", true);
    }
    {
        SCOPED_TRACE("wrong password");
        ExpectConnect("127.0.0.1", PROXY_SOCKS5, port, "alice", "wrong", false, PROXYERROR_AUTHFAILED);
    }
    {
        SCOPED_TRACE("none given");
        ExpectConnect("127.0.0.1", PROXY_SOCKS5, port, "", "", false, PROXYERROR_AUTHREQUIRED);
    }
    SetResolverHook(ResolveNumericOnly);
    {
        SCOPED_TRACE("good, by name");
        ExpectConnect("localhost", PROXY_SOCKS5, port, "alice", "secret", true);
    }
}

TEST_F(RealProxy, SshDynamicForwardSocks4aByName)
{
    Child sshd, ssh;
    unsigned short port = 0;
    ASSERT_NO_FATAL_FAILURE(StartSshSocks(sshd, ssh, &port));
    SetResolverHook(ResolveNumericOnly);
    {
        SCOPED_TRACE("socks4a by name");
        ExpectConnect("localhost", PROXY_SOCKS4A, port, "", "", true);
    }
    {
        SCOPED_TRACE("socks4a by address");
        ExpectConnect("127.0.0.1", PROXY_SOCKS4A, port, "", "", true);
    }
    {
        SCOPED_TRACE("socks4 cannot go by name");
        ExpectConnect("localhost", PROXY_SOCKS4, port, "", "", false, PROXYERROR_CANTRESOLVEHOST);
    }
}

TEST_F(RealProxy, TinyproxyConnectWithAndWithoutBasicCredentials)
{
    ExpectHttpProxyConnects([this](Child& c, bool auth, unsigned short* p) { StartTinyproxy(c, auth, p); },
                            "with BasicAuth");
}

TEST_F(RealProxy, SquidConnectWithAndWithoutBasicCredentials)
{
    ExpectHttpProxyConnects([this](Child& c, bool auth, unsigned short* p) { StartSquid(c, auth, p); },
                            "with basic_ncsa_auth");
}

TEST_F(RealProxy, DanteBindAcceptsOneConnection)
{
    Child dante;
    unsigned short proxyPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartDante(dante, "none", &proxyPort));
    for (int type : {PROXY_SOCKS4, PROXY_SOCKS5}) {
        SCOPED_TRACE(type);
        ListeningProxy s;
        ASSERT_TRUE(s.StartListen(type, proxyPort));
        s.PollUntil(s.listening, 250);
        ASSERT_EQ(s.listening, 1);
        // The peer connects to where the proxy listens.
        const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in there{};
        there.sin_family = AF_INET;
        there.sin_addr.s_addr = s.address;
        there.sin_port = s.port;
        ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&there), sizeof there), 0);
        s.PollUntil(s.accepted, 250);
        ASSERT_EQ(s.accepted, 1);
        CAsyncSocket other;
        ASSERT_EQ(s.Accept(other), 1);
        const int fd = other.Detach();
        EXPECT_TRUE(SendAllBlocking(peer, "GAME", 1000));
        std::string got;
        EXPECT_TRUE(ReadExactly(fd, 4, &got, 5000));
        EXPECT_EQ(got, "GAME");
        close(peer);
        close(fd);
    }
}

namespace {

bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

// The development key of the codec, which the test game server uses by default.
const std::uint8_t kTestKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kGreeting[] = "Hello! Play Gateway.";

} // namespace

TEST_F(RealProxy, GameServerThroughEveryProxyType)
{
    Child server;
    ASSERT_TRUE(
        server.Start({QNBE_PYTHON, std::string(QNBE_SOURCE_DIR) + "/tests/peer/gameserver.py", "--lifetime", "200"},
                     m_dir.File("gameserver.err"), true, true));
    std::string portText;
    ASSERT_TRUE(server.WaitForLine("PORT ", &portText, 10000));
    const unsigned short gamePort = static_cast<unsigned short>(std::stoi(portText));

    Child dante, sshd, ssh, microsocks, tinyproxy, squid;
    unsigned short dantePort = 0, sshPort = 0, microsocksPort = 0, tinyproxyPort = 0, squidPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartDante(dante, "none", &dantePort));
    ASSERT_NO_FATAL_FAILURE(StartSshSocks(sshd, ssh, &sshPort));
    ASSERT_NO_FATAL_FAILURE(StartMicrosocks(microsocks, &microsocksPort));
    ASSERT_NO_FATAL_FAILURE(StartTinyproxy(tinyproxy, true, &tinyproxyPort));
    ASSERT_NO_FATAL_FAILURE(StartSquid(squid, true, &squidPort));
    SetResolverHook(ResolveNumericOnly); // "localhost" goes to the proxy by name

    const struct {
        const char* name;
        int type;
        unsigned short proxyPort;
        const char* host;
        const char* user;
        const char* password;
    } cases[] = {
        {"direct", PROXY_NONE, 0, "127.0.0.1", "", ""},
        {"socks4 through dante", PROXY_SOCKS4, dantePort, "127.0.0.1", "", ""},
        {"socks4a by name through ssh -D", PROXY_SOCKS4A, sshPort, "localhost", "", ""},
        {"socks5 by name through dante", PROXY_SOCKS5, dantePort, "localhost", "", ""},
        {"socks5 with credentials through microsocks", PROXY_SOCKS5, microsocksPort, "127.0.0.1", "alice", "secret"},
        {"http with credentials through tinyproxy", PROXY_HTTP11, tinyproxyPort, "localhost", "user", "pass"},
        {"http with credentials through squid", PROXY_HTTP11, squidPort, "127.0.0.1", "user", "pass"},
    };
    int connection = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto proxy = std::make_unique<CBlockingProxySocket>();
        ASSERT_EQ(
            proxy->ConnectWithTimeout(c.host, gamePort, c.type, "127.0.0.1", c.proxyPort, c.user, c.password, 10, 1),
            1);
        const int fd = proxy->Detach();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(proxy->GetSocket(), CAsyncSocket::kInvalidSocket);

        CNetSocket net({kTestKey, 128, CODEC_AES, 0}, 1, 4000);
        ASSERT_EQ(net.Attach(fd, {}, 0, 0, kGreeting, sizeof kGreeting, 10000, nullptr, 0, 5), 1);
        ++connection;
        std::string event;
        ASSERT_TRUE(
            server.WaitForLine("{\"conn\":" + std::to_string(connection) + ",\"event\":\"greeting\"", &event, 10000));
        EXPECT_NE(event.find("\"ok\":true"), std::string::npos) << event;

        // One awaited request, answered by the server's default reply (code 10).
        MsgContext context;
        context.responseWanted = 1;
        NetMessage request, response;
        request.SetCode(1001);
        const char body[] = "through the proxy";
        request.SetData(body, sizeof body);
        int timedOut = 0;
        ASSERT_NE(net.SendRequest(&context, &request, &response, &timedOut, 5000, 0, 0, 1, nullptr, 0), 0);
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(response.Code(), 10u);
        FreeMessageData(&response);

        // The connection's Close closes the descriptor; the proxy object, which gave it up, must not close it
        // again: a descriptor opened meanwhile (it takes the freed number) survives the proxy object.
        net.Close();
        EXPECT_FALSE(IsOpen(fd));
        int probe[2] = {-1, -1};
        ASSERT_EQ(pipe(probe), 0);
        proxy->Close();
        proxy.reset();
        EXPECT_TRUE(IsOpen(probe[0]));
        EXPECT_TRUE(IsOpen(probe[1]));
        close(probe[0]);
        close(probe[1]);
    }
}
