// The proxy socket without outside peers: failures that must end the call at once, the time-out, the handshake
// blocking Send and Receive, and one-byte lengths that must not wrap. The far end is a listener in this process.
#include "ProxyFixtures.h"
#include "platform/Clock.h"
#include "platform/Resolver.h"
#include "transport/CBlockingProxySocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

using proxytest::LoopbackAddress;
using proxytest::ReadExactly;
using proxytest::SendAllBlocking;

namespace {

// A loopback listener; `Accept` waits for one connection.
struct Listener {
    int fd = -1;
    unsigned short port = 0;

    // Binds to the address from LoopbackAddress and then reads it back with getsockname, so port
    // holds the number really in use, in host byte order, ready to hand to ConnectWithTimeout or
    // SetProxy.
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = LoopbackAddress();
        socklen_t length = sizeof a;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Once listening, the kernel completes connections without a call to Accept. The
        // silent-proxy test leaves several of them unaccepted on one listener, so the backlog has
        // to hold them.
        EXPECT_EQ(listen(fd, 4), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }

    // Returns -1 when no connection arrives in time; otherwise the caller owns the descriptor and
    // must close it. A time-out of 0 looks once without waiting, which is how tests show that
    // nobody connected.
    int Accept(int timeoutMs) const
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return -1;
        return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
};

// Reads everything until the client closes (bounded), for checking what else it sent.
std::string DrainUntilClosed(int fd, int timeoutMs)
{
    std::string all, chunk;
    // One byte per call keeps everything that came before the close. The time-out applies anew to
    // each byte, so it bounds a silence and not the whole drain.
    while (ReadExactly(fd, 1, &chunk, timeoutMs))
        all += chunk;
    return all;
}

// Tests resolve only numeric addresses and "localhost".
class ProxySocketUnit : public ::testing::Test
{
protected:
    void SetUp() override { SetResolverHook(ResolveLoopbackOnly); }
    // The hook is shared by the process, so an empty one goes back in after each test; otherwise
    // later tests would inherit the restricted resolver.
    void TearDown() override { SetResolverHook({}); }
};

std::uint64_t ElapsedSince(std::uint64_t start)
{
    return MonotonicMs() - start;
}

} // namespace

TEST_F(ProxySocketUnit, RefusedProxyPortFailsAtOnceForEveryType)
{
    const unsigned short refused = proxytest::FreeLoopbackPort();
    for (int type = PROXY_NONE; type <= PROXY_HTTP11; ++type) {
        SCOPED_TRACE(type);
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        // Without a proxy the target itself must be the refused port. With a proxy the refused
        // port is the proxy's, and the target port is never reached.
        const unsigned short port = type == PROXY_NONE ? refused : 80;
        EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", port, type, "127.0.0.1", refused, "", "", 10, 1), 0);
        EXPECT_LT(ElapsedSince(start), 5000u); // not at the end of the ten seconds
        EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
    }
}

TEST_F(ProxySocketUnit, Socks4NeedsALocallyResolvedTarget)
{
    Listener proxy; // never asked: the call ends before connecting
    CBlockingProxySocket s;
    const std::uint64_t start = MonotonicMs();
    // A SOCKS4 request carries an IPv4 address and not a name, so the target must resolve before
    // there is anything to ask the proxy. The proxy address here is a live listener, which leaves
    // the target name as the cause of the failure.
    EXPECT_EQ(s.ConnectWithTimeout("game.invalid", 5000, PROXY_SOCKS4, "127.0.0.1", proxy.port, "", "", 10, 1), 0);
    EXPECT_EQ(s.GetProxyError(), PROXYERROR_CANTRESOLVEHOST);
    EXPECT_LT(ElapsedSince(start), 5000u);
    // No wait is needed: the call has returned, so a connection it had made would already be in
    // the queue.
    EXPECT_EQ(proxy.Accept(0), -1);
}

TEST_F(ProxySocketUnit, BadArgumentsFailWithoutConnecting)
{
    Listener proxy;
    CBlockingProxySocket s;
    // Three separate faults against a working listener: a type number that is not accepted, a null
    // target, and a proxy name that does not resolve. The error code read below belongs to the
    // last one.
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", 80, 5, "127.0.0.1", proxy.port, "", "", 1, 1), 0);
    EXPECT_EQ(s.ConnectWithTimeout(nullptr, 80, PROXY_SOCKS5, "127.0.0.1", proxy.port, "", "", 1, 1), 0);
    EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", 80, PROXY_SOCKS5, "proxy.invalid", proxy.port, "", "", 1, 1), 0);
    EXPECT_EQ(s.GetProxyError(), PROXYERROR_NOCONN);
    EXPECT_EQ(proxy.Accept(0), -1);

    // HTTP has no BIND, and a listen needs a proxy.
    const sockaddr_in peer = LoopbackAddress();
    for (int type : {PROXY_NONE, PROXY_HTTP11}) {
        CProxySocket p;
        ASSERT_TRUE(p.Create());
        p.SetProxy(type, "127.0.0.1", proxy.port);
        EXPECT_EQ(p.ListenViaProxy(peer), 0);
        EXPECT_EQ(p.GetProxyError(), PROXYERROR_NOCONN);
    }
}

TEST_F(ProxySocketUnit, DirectConnectStandsAtTheFirstWritable)
{
    Listener server;
    CBlockingProxySocket s;
    ASSERT_EQ(s.ConnectWithTimeout("localhost", server.port, PROXY_NONE, "", 0, "", "", 5, 1), 1);
    // There is no handshake without a proxy, so success is due at the first writable event, and
    // the count of 1 pins that moment.
    EXPECT_EQ(s.GetSendCount(), 1);
    // Detach hands the descriptor to the test, which must close it. The exchange of "hi" below
    // shows that the connection outlives its release from the socket object.
    const int fd = s.Detach();
    EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
    const int accepted = server.Accept(1000);
    ASSERT_GE(accepted, 0);
    ASSERT_TRUE(SendAllBlocking(fd, "hi", 1000));
    std::string got;
    EXPECT_TRUE(ReadExactly(accepted, 2, &got, 1000));
    EXPECT_EQ(got, "hi");
    close(accepted);
    close(fd);
}

TEST_F(ProxySocketUnit, SilentProxyBlocksSendAndEndsAtTheDeadline)
{
    // The kernel completes the connection from the backlog, and nobody ever answers.
    Listener proxy;
    {
        CProxySocket p;
        ASSERT_TRUE(p.Create());
        p.SetProxy(PROXY_SOCKS5, "127.0.0.1", proxy.port);
        ASSERT_EQ(p.Connect("127.0.0.1", 4000), 1);
        // Up to 50 polls of 20 ms give the handshake about a second to move. Leaving early would
        // mean the operation had ended, which the next check would catch.
        for (int i = 0; i < 50 && p.GetProxyOperation() == PROXYOP_CONNECT; ++i)
            p.PollOnce(20);
        EXPECT_EQ(p.GetProxyOperation(), PROXYOP_CONNECT);
        char byte = 0;
        // During the handshake both calls report would-block and not a hard error, so a caller can
        // retry later and its byte "x" does not get mixed into the proxy dialogue.
        EXPECT_EQ(p.Send("x", 1), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        EXPECT_EQ(p.Receive(&byte, 1), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    for (int type = PROXY_SOCKS4; type <= PROXY_HTTP11; ++type) {
        SCOPED_TRACE(type);
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        EXPECT_EQ(s.ConnectWithTimeout("127.0.0.1", 4000, type, "127.0.0.1", proxy.port, "", "", 1, 1), 0);
        const std::uint64_t elapsed = ElapsedSince(start);
        // The lower bound shows that the full second was waited; the upper one leaves room for a
        // slow machine but still catches a call that hangs.
        EXPECT_GE(elapsed, 1000u);
        EXPECT_LT(elapsed, 5000u);
        EXPECT_EQ(s.GetSocket(), CAsyncSocket::kInvalidSocket);
    }
}

// A SOCKS5 proxy that asks for user name and password (or accepts no authentication) and records the rest.
struct Socks5Case {
    const char* name;
    std::size_t userLength, passwordLength, hostLength;
    bool goesOut; // the length fits and the message is sent
};

TEST_F(ProxySocketUnit, OneByteLengthsOver255FailInsteadOfWrapping)
{
    // Lengths travel in one byte, so 255 is the largest that fits and 256 would wrap to 0. The
    // cases sit on both sides of that edge for user, password and host.
    const Socks5Case cases[] = {
        {"user 255", 255, 3, 0, true},      {"user 256", 256, 3, 0, false},    {"password 255", 4, 255, 0, true},
        {"password 256", 4, 256, 0, false}, {"empty password", 4, 0, 0, true}, {"host 255", 0, 0, 255, true},
        {"host 256", 0, 0, 256, false},
    };
    for (const Socks5Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener proxy;
        const std::string user(c.userLength, 'u'), password(c.passwordLength, 'p');
        const std::string host = c.hostLength ? std::string(c.hostLength, 'h') : "127.0.0.1";
        std::string greeting, rest;
        // ConnectWithTimeout blocks, so the proxy side needs its own thread. It writes greeting
        // and rest, which the test must not read before the join.
        std::thread peer([&] {
            const int fd = proxy.Accept(5000);
            if (fd < 0)
                return;
            // The greeting is version, method count and methods: 3 bytes when one method is
            // offered, 4 when a user name adds a second.
            const std::size_t greetingLength = user.empty() ? 3 : 4;
            if (ReadExactly(fd, greetingLength, &greeting, 5000)) {
                // The method is appended as a char, so the zero for "no authentication" is really
                // sent and the answer is two bytes long in both cases.
                SendAllBlocking(fd, std::string("\x05", 1) + (user.empty() ? '\0' : '\x02'), 1000);
                // The client gives up after 2 seconds, inside the 3-second silence allowed here,
                // so the drain ends at its close.
                rest = DrainUntilClosed(fd, 3000);
            }
            close(fd);
        });
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        EXPECT_EQ(s.ConnectWithTimeout(host.c_str(), 4000, PROXY_SOCKS5, "127.0.0.1", proxy.port, user.c_str(),
                                       password.c_str(), 2, 1),
                  0);
        peer.join();
        if (c.goesOut) {
            // Sent whole with its true lengths; the peer then gave no answer.
            EXPECT_GE(ElapsedSince(start), 2000u);
            if (!user.empty()) {
                // Version, two length bytes and both texts: user 255 with password 3 gives 3 + 255
                // + 3 = 261 bytes, with the password length at index 257.
                ASSERT_EQ(rest.size(), 3 + user.size() + password.size());
                // Where char is signed, a byte of 255 would read as -1, hence the cast before
                // comparing.
                EXPECT_EQ(static_cast<unsigned char>(rest[1]), user.size());
                EXPECT_EQ(static_cast<unsigned char>(rest[2 + user.size()]), password.size());
            } else {
                // Four leading bytes, the length byte, the name and a two-byte port: 7 + 255 = 262
                // for the longest host.
                ASSERT_EQ(rest.size(), 7 + host.size());
                EXPECT_EQ(static_cast<unsigned char>(rest[4]), host.size());
            }
        } else {
            EXPECT_LT(ElapsedSince(start), 2000u);
            EXPECT_EQ(s.GetProxyError(), PROXYERROR_REQUESTFAILED);
            EXPECT_EQ(rest, ""); // nothing with a wrapped length went out
        }
    }
}

namespace {

// Counts the failures the proxy socket reports to its owner.
class FailureRecorder : public CProxySocket
{
public:
    int failed = 0;
    void OnProxyFailed(int) override { ++failed; }
};

} // namespace

TEST_F(ProxySocketUnit, ConnectErrorClearsTheOperationWithoutTellingAFailedStep)
{
    const unsigned short refused = proxytest::FreeLoopbackPort();
    FailureRecorder p;
    ASSERT_TRUE(p.Create());
    p.SetProxy(PROXY_SOCKS5, "127.0.0.1", refused);
    // A refusal on loopback may arrive inside Connect or only while polling. Both are valid, so
    // the early branch checks its own error code and ends the test.
    if (p.Connect("127.0.0.1", 4000) == 0) {
        EXPECT_EQ(p.GetProxyError(), PROXYERROR_NOCONN); // refused before the connect got under way
        return;
    }
    EXPECT_EQ(p.GetProxyOperation(), PROXYOP_CONNECT);
    for (int i = 0; i < 100 && p.GetProxyOperation() != PROXYOP_NONE; ++i)
        p.PollOnce(20);
    EXPECT_EQ(p.GetProxyOperation(), PROXYOP_NONE);
    EXPECT_EQ(p.GetProxyError(), PROXYERROR_NONE); // the connect error is the socket's, not a proxy step's
    EXPECT_EQ(p.failed, 0);
}

TEST_F(ProxySocketUnit, HttpTargetNameThatWouldBreakTheRequestLineSendsNothing)
{
    const struct {
        const char* name;
        // The name is copied into the request line and the Host header, where a line break or
        // blank would change the structure of the request.
        const char* host;
        bool goesOut;
    } cases[] = {
        {"plain name", "game.example", true},      {"CR LF and a header", "game.example\r\nX-Injected: 1", false},
        {"LF alone", "game.example\nX: 1", false}, {"blank", "game example", false},
        {"tab", "game\texample", false},           {"DEL", "game\x7f.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listener proxy;
        std::string seen;
        std::thread peer([&] {
            const int fd = proxy.Accept(5000);
            if (fd < 0)
                return;
            seen = DrainUntilClosed(fd, 3000);
            close(fd);
        });
        CBlockingProxySocket s;
        const std::uint64_t start = MonotonicMs();
        // The peer never answers, so even the plain name ends in 0; what reached the peer tells
        // the cases apart.
        EXPECT_EQ(s.ConnectWithTimeout(c.host, 4000, PROXY_HTTP11, "127.0.0.1", proxy.port, "", "", 1, 1), 0);
        peer.join();
        if (c.goesOut) {
            EXPECT_EQ(seen, "CONNECT game.example:4000 HTTP/1.1\r\nHost: game.example:4000\r\n\r\n");
        } else {
            // Measured after the join, so it also covers the peer's wait for the client to close.
            EXPECT_LT(ElapsedSince(start), 1000u); // failed at once, not at the deadline
            EXPECT_EQ(s.GetProxyError(), PROXYERROR_REQUESTFAILED);
            EXPECT_EQ(seen, "");
        }
    }
}
