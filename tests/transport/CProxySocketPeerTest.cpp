// The proxy socket against the scripted Python proxy of tests/peer/proxypeer.py: the exact request bytes of
// every proxy type with and without credentials, and how each kind of reply (split, every SOCKS5 address type,
// refusals, malformed, endless, none) ends the call. After a successful handshake the peer sends "GAME" behind
// its reply in the same write: those four bytes must still be in the socket, so no reply was read past its end.
#include "ListeningProxy.h"
#include "ProxyFixtures.h"
#include "platform/Clock.h"
#include "platform/Resolver.h"
#include "transport/CBlockingProxySocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using proxytest::Child;
using proxytest::FromHex;
using proxytest::ListeningProxy;
using proxytest::ReadExactly;
using proxytest::SendAllBlocking;
using proxytest::StartProxyPeer;
using proxytest::ToHex;

namespace {

// Runs a proxy handshake in this process against a freshly started peer process per case, then
// compares both ends: the socket's result here, and the bytes the peer reports back as text lines.
// The cases stand in tables, and one loop per test walks its table. The request tests wait for the
// peer's CAPTURE line before anything goes through the tunnel, so that line holds handshake bytes
// alone. A socket that succeeded hands its descriptor to the tunnel check, which closes it. The
// resolver hook is state shared by the whole process, so the fixture sets it before each test and
// clears it afterwards.
const std::string kGameHex = "47414d45";     // "GAME", the first bytes of the tunnelled stream
constexpr unsigned short kTargetPort = 4000; // 0x0fa0

// Resolves numeric addresses only: every target name goes to the proxy as a name.
bool ResolveNumericOnly(const std::string& host, in_addr* out)
{
    return inet_pton(AF_INET, host.c_str(), out) == 1;
}

// Cases may swap the hook in mid-test; clearing it in TearDown keeps the last one from leaking
// into whatever test runs next in this process.
class ProxyPeer : public ::testing::Test
{
protected:
    void SetUp() override { SetResolverHook(ResolveLoopbackOnly); }
    void TearDown() override { SetResolverHook({}); }
};

// After a successful handshake: the bytes behind the reply are intact, and the tunnel carries data on.
void CheckTunnel(int fd, Child& peer)
{
    std::string got;
    // If the handshake had read two bytes too many, only "ME" would be left and this read would
    // come up short. An ASSERT in this helper leaves the helper alone; the calling test goes on
    // with its next statement.
    ASSERT_TRUE(ReadExactly(fd, 4, &got, 3000));
    EXPECT_EQ(got, "GAME");
    ASSERT_TRUE(SendAllBlocking(fd, "ping", 1000));
    close(fd);
    std::string tunnel;
    ASSERT_TRUE(peer.WaitForLine("TUNNEL ", &tunnel, 5000));
    // The whole line is compared, "70696e67", so a stray handshake byte that reached the peer
    // after its reply would show up here as well.
    EXPECT_EQ(tunnel, ToHex("ping"));
}

// The test peer with `options`, sending "GAME" behind its last reply.
bool StartGamePeer(Child& peer, std::vector<std::string> options, unsigned short* port)
{
    // The options were taken by value, so the two extra arguments do not alter the case table they
    // came from.
    options.insert(options.end(), {"--after", kGameHex});
    return StartProxyPeer(peer, options, port);
}

// One handshake with the bytes it must produce. For SOCKS5, expected joins all the messages of the
// client in order: the method offer, the logon if there is one, then the request.
struct RequestCase {
    const char* name;
    int type;
    const char* host;
    bool resolvable; // false: the local resolver knows no name
    const char* user;
    const char* password;
    std::vector<std::string> peerOptions;
    std::string expected; // every byte the proxy read, in hex
};

// Lets the readable parts of a request, such as names and header lines, be joined to the binary
// parts, which the table writes directly as hex digits.
std::string Hex(const std::string& text)
{
    return ToHex(text);
}

} // namespace

// Each case completes a whole handshake, because a SOCKS5 client sends its later messages only
// after the proxy has answered the earlier ones.
TEST_F(ProxyPeer, RequestsAreByteExact)
{
    // The credentials are joined with a colon before encoding: 31 + 1 + 31 = 63 bytes, which is 21
    // groups of three and so 84 Base64 characters without padding.
    const std::string b84 = "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYTpiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJi";
    // Ends after the Host line, without the blank line that closes the headers, so the cases with
    // credentials can put their two header lines in between.
    const std::string connectLocalhost = "CONNECT localhost:4000 HTTP/1.1\r\nHost: localhost:4000\r\n";
    const RequestCase cases[] = {
        {"socks4 by address", PROXY_SOCKS4, "127.0.0.1", true, "", "", {"--proto", "socks4"}, "04010fa07f00000100"},
        {"socks4 ignores credentials",
         PROXY_SOCKS4,
         "localhost",
         true,
         "alice",
         "secret",
         {"--proto", "socks4"},
         "04010fa07f00000100"},
        {"socks4a resolved locally",
         PROXY_SOCKS4A,
         "localhost",
         true,
         "",
         "",
         {"--proto", "socks4"},
         "04010fa07f00000100"},
        {"socks4a by name",
         PROXY_SOCKS4A,
         "game.example",
         false,
         "",
         "",
         {"--proto", "socks4"},
         "04010fa00000000100" + Hex("game.example") + "00"},
        {"socks5 by address",
         PROXY_SOCKS5,
         "127.0.0.1",
         true,
         "",
         "",
         {"--proto", "socks5"},
         "050100"
         "050100017f0000010fa0"},
        {"socks5 by name",
         PROXY_SOCKS5,
         "game.example",
         false,
         "",
         "",
         {"--proto", "socks5"},
         "050100"
         "050100030c" +
             Hex("game.example") + "0fa0"},
        {"socks5 with credentials",
         PROXY_SOCKS5,
         "127.0.0.1",
         true,
         "alice",
         "secret",
         {"--proto", "socks5", "--user", "alice", "--password", "secret"},
         "05020200"
         "0105" +
             Hex("alice") + "06" + Hex("secret") + "050100017f0000010fa0"},
        {"socks5 credentials offered, none chosen",
         PROXY_SOCKS5,
         "127.0.0.1",
         true,
         "alice",
         "secret",
         {"--proto", "socks5", "--method", "0"},
         "05020200"
         "050100017f0000010fa0"},
        {"socks5 with an empty password",
         PROXY_SOCKS5,
         "127.0.0.1",
         true,
         "alice",
         "",
         {"--proto", "socks5", "--user", "alice", "--password", ""},
         "05020200"
         "0105" +
             Hex("alice") +
             "00"
             "050100017f0000010fa0"},
        {"socks5 empty user means none",
         PROXY_SOCKS5,
         "127.0.0.1",
         true,
         "",
         "secret",
         {"--proto", "socks5"},
         "050100"
         "050100017f0000010fa0"},
        {"http", PROXY_HTTP11, "localhost", true, "", "", {"--proto", "http"}, Hex(connectLocalhost + "\r\n")},
        {"http by dotted address",
         PROXY_HTTP11,
         "127.0.0.1",
         true,
         "",
         "",
         {"--proto", "http"},
         Hex("CONNECT 127.0.0.1:4000 HTTP/1.1\r\nHost: 127.0.0.1:4000\r\n\r\n")},
        {"http with credentials",
         PROXY_HTTP11,
         "localhost",
         true,
         "user",
         "pass",
         {"--proto", "http"},
         Hex(connectLocalhost + "Authorization: Basic dXNlcjpwYXNz\r\n" +
             "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n")},
        {"http credentials of 31 + 31 characters",
         PROXY_HTTP11,
         "localhost",
         true,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         {"--proto", "http"},
         Hex(connectLocalhost + "Authorization: Basic " + b84 + "\r\nProxy-Authorization: Basic " + b84 + "\r\n\r\n")},
        {"http empty user means none",
         PROXY_HTTP11,
         "localhost",
         true,
         "",
         "pass",
         {"--proto", "http"},
         Hex(connectLocalhost + "\r\n")},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the connect, since it decides the form of the SOCKS requests: a host
        // that resolves is sent as an address, one that does not is sent by name. The HTTP rows
        // keep "localhost" in the request even though it resolves.
        SetResolverHook(c.resolvable ? ResolveLoopbackOnly : ResolveNumericOnly);
        Child peer;
        unsigned short port = 0;
        ASSERT_TRUE(StartGamePeer(peer, c.peerOptions, &port));
        CBlockingProxySocket s;
        // An ASSERT here ends the whole test, so the cases behind a failing one do not run; the
        // trace names the case that stopped it.
        ASSERT_EQ(s.ConnectWithTimeout(c.host, kTargetPort, c.type, "127.0.0.1", port, c.user, c.password, 10, 1), 1);
        // Writable once when the proxy connection stood, then once more when the handshake ended.
        EXPECT_EQ(s.GetSendCount(), 2);
        std::string captured;
        ASSERT_TRUE(peer.WaitForLine("CAPTURE ", &captured, 5000));
        EXPECT_EQ(captured, c.expected);
        // Detach gives up the descriptor, so the tunnel check becomes its one owner and may close
        // it without the socket object closing it a second time.
        CheckTunnel(s.Detach(), peer);
    }
}

// Uses the non-blocking socket directly and gives the target as a sockaddr_in, so there is no host
// name to put in the request and the text has to be made from the address.
TEST_F(ProxyPeer, HttpTargetGivenByAddressWritesTheDottedAddress)
{
    Child peer;
    unsigned short port = 0;
    ASSERT_TRUE(StartProxyPeer(peer, {"--proto", "http"}, &port));
    CProxySocket s;
    ASSERT_TRUE(s.Create());
    s.SetProxy(PROXY_HTTP11, "127.0.0.1", port);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kTargetPort);
    target.sin_addr.s_addr = htonl(0x7f000002);
    ASSERT_EQ(s.Connect(target), 1);
    // The handshake advances only while the socket is polled. The limit of 300 rounds turns a
    // stuck handshake into a failed check instead of an endless test.
    for (int i = 0; i < 300 && s.GetProxyOperation() != PROXYOP_NONE; ++i)
        s.PollOnce(20);
    EXPECT_EQ(s.GetProxyOperation(), PROXYOP_NONE);
    EXPECT_EQ(s.GetProxyError(), PROXYERROR_NONE);
    std::string captured;
    ASSERT_TRUE(peer.WaitForLine("CAPTURE ", &captured, 5000));
    EXPECT_EQ(FromHex(captured), "CONNECT 127.0.0.2:4000 HTTP/1.1\r\nHost: 127.0.0.2:4000\r\n\r\n");
}

namespace {

// One scripted reply and the outcome it must lead to. The loop compares proxyError only for a
// result other than 1, so the 0 in the successful rows is not checked.
struct ReplyCase {
    const char* name;
    int type;
    const char* user;
    const char* password;
    std::vector<std::string> peerOptions;
    int result;     // of ConnectWithTimeout
    int proxyError; // when it failed
};

} // namespace

TEST_F(ProxyPeer, RepliesEndTheCallAsTheyShould)
{
    // By these rows, error 2 goes with a refused or malformed reply and a hang-up, 3 with an
    // unusable method reply, 4 with method 1, 5 with a logon refused or left unanswered, and 6
    // with a logon demanded when no user is set. A SOCKS5 reply carrying a name is 4 + 1 + n + 2
    // bytes long: 7 for n = 0, 16 for 9 and 262 for 255. The reader has to take exactly that many,
    // or the "GAME" behind it is damaged. An unknown address type gives no length, so it has to
    // fail.
    const ReplyCase cases[] = {
        {"socks4 granted in 3 + 5 bytes",
         PROXY_SOCKS4,
         "",
         "",
         {"--proto", "socks4", "--split", "--split-at", "3"},
         1,
         0},
        {"socks4 refused (91)", PROXY_SOCKS4, "", "", {"--proto", "socks4", "--status", "91"}, 0, 2},
        {"socks4 reply of version 4", PROXY_SOCKS4, "", "", {"--proto", "socks4", "--reply-version", "4"}, 0, 2},
        {"socks5 method reply split", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--split", "--split-at", "1"}, 1, 0},
        {"socks5 reply split after 3", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--split", "--split-at", "3"}, 1, 0},
        {"socks5 no acceptable method", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--method", "255"}, 0, 3},
        {"socks5 method reply of version 4", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--version", "4"}, 0, 3},
        {"socks5 GSSAPI chosen", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--method", "1"}, 0, 4},
        {"socks5 asks for a logon none is set", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--method", "2"}, 0, 6},
        {"socks5 user and password refused",
         PROXY_SOCKS5,
         "alice",
         "wrong",
         {"--proto", "socks5", "--user", "alice", "--password", "secret"},
         0,
         5},
        {"socks5 user and password accepted in pieces",
         PROXY_SOCKS5,
         "alice",
         "secret",
         {"--proto", "socks5", "--user", "alice", "--password", "secret", "--split"},
         1,
         0},
        {"socks5 user and password unanswered",
         PROXY_SOCKS5,
         "alice",
         "secret",
         {"--proto", "socks5", "--user", "alice", "--password", "secret", "--auth-close"},
         0,
         5},
        {"socks5 connect refused", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--rep", "5"}, 0, 2},
        {"socks5 request reply of version 4",
         PROXY_SOCKS5,
         "",
         "",
         {"--proto", "socks5", "--reply-version", "4"},
         0,
         2},
        {"socks5 IPv4 reply", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--atyp", "1"}, 1, 0},
        {"socks5 name reply of 9", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--atyp", "3", "--name-len", "9"}, 1, 0},
        {"socks5 name reply of 0", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--atyp", "3", "--name-len", "0"}, 1, 0},
        {"socks5 name reply of 255",
         PROXY_SOCKS5,
         "",
         "",
         {"--proto", "socks5", "--atyp", "3", "--name-len", "255"},
         1,
         0},
        {"socks5 IPv6 reply", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--atyp", "4"}, 1, 0},
        {"socks5 unknown address type", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--atyp", "9"}, 0, 2},
        {"http 200 with headers",
         PROXY_HTTP11,
         "",
         "",
         {"--proto", "http", "--header", "Proxy-agent: test", "--header", "Via: x"},
         1,
         0},
        {"http/1.0 200", PROXY_HTTP11, "", "", {"--proto", "http", "--status-line", "HTTP/1.0 200 OK"}, 1, 0},
        {"http reply split", PROXY_HTTP11, "", "", {"--proto", "http", "--split", "--split-at", "7"}, 1, 0},
        {"http 407",
         PROXY_HTTP11,
         "",
         "",
         {"--proto", "http", "--status-line", "HTTP/1.1 407 Proxy Authentication Required"},
         0,
         2},
        {"http wrong credentials",
         PROXY_HTTP11,
         "user",
         "bad",
         {"--proto", "http", "--require-auth", "user:pass"},
         0,
         2},
        {"http good credentials",
         PROXY_HTTP11,
         "user",
         "pass",
         {"--proto", "http", "--require-auth", "user:pass"},
         1,
         0},
        {"not http", PROXY_HTTP11, "", "", {"--proto", "http", "--status-line", "SSH-2.0 200"}, 0, 2},
        {"http status line without a blank",
         PROXY_HTTP11,
         "",
         "",
         {"--proto", "http", "--status-line", "HTTP/1.1"},
         0,
         2},
        {"http headers without end", PROXY_HTTP11, "", "", {"--proto", "http", "--endless-headers"}, 0, 2},
        {"proxy hangs up at once", PROXY_SOCKS5, "", "", {"--proto", "socks5", "--close-at-once"}, 0, 2},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Child peer;
        unsigned short port = 0;
        ASSERT_TRUE(StartGamePeer(peer, c.peerOptions, &port));
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        ASSERT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, c.type, "127.0.0.1", port, c.user, c.password, 10, 1),
                  c.result);
        if (c.result == 1) {
            CheckTunnel(s.Detach(), peer);
        } else {
            // The error code must outlive the socket: it is read after the failed call, when the
            // descriptor is already gone.
            EXPECT_EQ(s.GetProxyError(), c.proxyError);
            EXPECT_LT(MonotonicMs() - start, 5000u); // at once, not at the end of the ten seconds
            EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
        }
    }
}

TEST_F(ProxyPeer, ProxyThatNeverFinishesEndsAtTheTimeOut)
{
    // Silent after accepting, or answering a byte at a time without end: the call ends at its one deadline.
    const struct {
        int type;
        std::vector<std::string> options;
    } cases[] = {
        {PROXY_SOCKS5, {"--proto", "socks5", "--silent"}},
        {PROXY_HTTP11, {"--proto", "http", "--trickle"}},
    };
    for (const auto& c : cases) {
        // These cases have no name field; the last option, "--silent" or "--trickle", identifies
        // them in a failure message.
        SCOPED_TRACE(c.options.back());
        Child peer;
        unsigned short port = 0;
        ASSERT_TRUE(StartProxyPeer(peer, c.options, &port));
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        // The limit is 2 seconds for the whole call. With the trickling peer, each arriving byte
        // must not start the wait afresh, or the call would never return.
        EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", kTargetPort, c.type, "127.0.0.1", port, "", "", 2, 1), 0);
        const std::uint64_t elapsed = MonotonicMs() - start;
        // An earlier return would mean that the call failed for some reason other than the
        // time-out; the upper bound leaves two seconds for a slow machine.
        EXPECT_GE(elapsed, 2000u);
        EXPECT_LT(elapsed, 4000u);
        EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
    }
}

TEST_F(ProxyPeer, ListenThroughSocksTellsTheAddressThenTheConnection)
{
    // Command 02 asks the proxy to listen. SOCKS4 then sends port 0000 and address 7f000001;
    // SOCKS5 sends the same two in the opposite order, behind address type 01.
    struct {
        int type;
        const char* proto;
        std::string expected;
    } cases[] = {
        {PROXY_SOCKS4, "socks4",
         "04020000"
         "7f00000100"},
        {PROXY_SOCKS5, "socks5",
         "050100"
         "050200017f0000010000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proto);
        Child peer;
        unsigned short port = 0;
        ASSERT_TRUE(StartGamePeer(peer, {"--proto", c.proto, "--reply-addr", "0.0.0.0"}, &port));
        ListeningProxy s;
        ASSERT_TRUE(s.StartListen(c.type, port));
        // Waits straight for the second reply; the check of listening below then proves that the
        // first one was reported too, and just once.
        s.PollUntil(s.accepted, 300);
        ASSERT_EQ(s.accepted, 1);
        EXPECT_EQ(s.listening, 1);
        EXPECT_EQ(s.address, htonl(INADDR_LOOPBACK)); // 0.0.0.0 in the reply: the proxy's own address
        // The port is kept in network byte order, like the address, so both can go into a
        // sockaddr_in unchanged. 4242 has to match the port that the peer puts in its reply.
        EXPECT_EQ(s.port, htons(4242));
        std::string captured;
        ASSERT_TRUE(peer.WaitForLine("CAPTURE ", &captured, 5000));
        EXPECT_EQ(captured, c.expected);
        CAsyncSocket other;
        // The proxy carries the accepted connection over the same socket that asked for the
        // listen, so Accept moves the descriptor into other and leaves s with none.
        ASSERT_EQ(s.Accept(other), 1);
        EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
        CheckTunnel(other.Detach(), peer);
    }
}

// The refusal arrives after the listen was already reported as standing, so the failure must come
// through as a separate event and not undo the earlier count.
TEST_F(ProxyPeer, ListenRefusedInTheSecondReplyFailsTheListen)
{
    for (const auto& [type, proto] : {std::pair{PROXY_SOCKS4, "socks4"}, std::pair{PROXY_SOCKS5, "socks5"}}) {
        SCOPED_TRACE(proto);
        Child peer;
        unsigned short port = 0;
        ASSERT_TRUE(StartProxyPeer(peer, {"--proto", proto, "--second-refused"}, &port));
        ListeningProxy s;
        ASSERT_TRUE(s.StartListen(type, port));
        s.PollUntil(s.accepted, 300);
        EXPECT_EQ(s.listening, 1); // the first reply stood
        EXPECT_EQ(s.accepted, 0);
        ASSERT_EQ(s.failed, 1);
        // The failure report still names the listen, while the socket itself is already back to no
        // operation and closed.
        EXPECT_EQ(s.failedOperation, PROXYOP_LISTEN);
        EXPECT_EQ(s.GetProxyError(), PROXYERROR_REQUESTFAILED);
        EXPECT_EQ(s.GetProxyOperation(), PROXYOP_NONE);
        EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
    }
}
