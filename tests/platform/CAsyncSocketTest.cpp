// The asynchronous socket on loopback: which notifications come, how often, and who closes the descriptor.
#include "platform/CAsyncSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Counts every notification and optionally reads what arrives.
class Recorder : public CAsyncSocket
{
public:
    int connects = 0, receives = 0, sends = 0, accepts = 0, closes = 0;
    int connectError = -1, closeError = -1;
    bool readOnReceive = true;
    std::string received;

    void OnConnect(int error) override
    {
        ++connects;
        connectError = error;
    }
    void OnSend(int) override { ++sends; }
    void OnAccept(int) override { ++accepts; }
    void OnClose(int error) override
    {
        ++closes;
        closeError = error;
    }
    void OnReceive(int) override
    {
        ++receives;
        if (!readOnReceive)
            return;
        char buffer[256];
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
};

sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

unsigned short PortOf(const CAsyncSocket& s)
{
    sockaddr_in a{};
    EXPECT_TRUE(s.GetSockName(&a));
    return ntohs(a.sin_port);
}

// Polls the sockets until `done` holds or about two seconds have passed.
template <typename Done> bool PumpUntil(std::initializer_list<CAsyncSocket*> sockets, Done done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        CAsyncSocket::PollSockets(sockets.begin(), sockets.size(), 10);
    return done();
}

// A listener, a client connected to it and the accepted server side.
struct Link {
    Recorder listener, client, server;

    Link()
    {
        EXPECT_TRUE(listener.Create(0, htonl(INADDR_LOOPBACK)));
        EXPECT_TRUE(listener.ListenBacklog(5));
        EXPECT_TRUE(client.Create());
        const int started = client.ConnectAddress(Loopback(PortOf(listener)));
        EXPECT_TRUE(started || errno == EWOULDBLOCK);
        EXPECT_TRUE(PumpUntil({&listener, &client}, [&] { return listener.accepts > 0 && client.sends > 0; }));
        EXPECT_TRUE(listener.AcceptInto(server));
    }
};

bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(CAsyncSocket, ConnectAndAcceptNotifyOnce)
{
    Link link;
    EXPECT_EQ(link.client.connects, 1);
    EXPECT_EQ(link.client.connectError, 0);
    EXPECT_EQ(link.client.sends, 1); // writable once after the connect, not at every poll
    EXPECT_EQ(link.listener.accepts, 1);
    CAsyncSocket* all[] = {&link.listener, &link.client, &link.server};
    CAsyncSocket::PollSockets(all, 3, 50);
    EXPECT_EQ(link.client.sends, 1);
    EXPECT_EQ(link.client.connects, 1);
}

TEST(CAsyncSocket, ReceiveComesAgainOnlyAfterReading)
{
    Link link;
    link.server.readOnReceive = false;
    ASSERT_EQ(link.client.Send("abc", 3), 3);
    ASSERT_TRUE(PumpUntil({&link.server}, [&] { return link.server.receives > 0; }));
    // Unread bytes do not bring the notification again.
    EXPECT_EQ(link.server.PollOnce(50), 0);
    EXPECT_EQ(link.server.receives, 1);
    // Reading re-arms it: the bytes still waiting are told once more.
    char one;
    ASSERT_EQ(link.server.Receive(&one, 1), 1);
    link.server.readOnReceive = true;
    ASSERT_TRUE(PumpUntil({&link.server}, [&] { return link.server.receives == 2; }));
    EXPECT_EQ(std::string(1, one) + link.server.received, "abc");
}

TEST(CAsyncSocket, PeerCloseAfterDataIsToldAfterTheData)
{
    Link link;
    ASSERT_EQ(link.client.Send("end", 3), 3);
    link.client.Close();
    ASSERT_TRUE(PumpUntil({&link.server}, [&] { return link.server.closes > 0; }));
    EXPECT_EQ(link.server.received, "end");
    EXPECT_EQ(link.server.closeError, 0);
    EXPECT_EQ(link.server.PollOnce(50), -1); // nothing left to wait for once the close was told
    EXPECT_EQ(link.server.closes, 1);
}

TEST(CAsyncSocket, RefusedConnectIsToldThroughOnConnect)
{
    Recorder probe;
    ASSERT_TRUE(probe.Create(0, htonl(INADDR_LOOPBACK)));
    const unsigned short port = PortOf(probe); // bound but not listening: a refused port
    Recorder client;
    ASSERT_TRUE(client.Create());
    if (client.ConnectAddress(Loopback(port)) == 0 && errno != EWOULDBLOCK) {
        EXPECT_EQ(errno, ECONNREFUSED); // refused at once
        return;
    }
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.connects > 0; }));
    EXPECT_EQ(client.connectError, ECONNREFUSED);
    EXPECT_EQ(client.sends, 0);
}

TEST(CAsyncSocket, DetachGivesTheDescriptorUpAndCloseClosesOnce)
{
    int fd = -1;
    {
        Link link;
        fd = link.client.Detach();
        EXPECT_EQ(link.client.GetSocket(), CAsyncSocket::kInvalidSocket);
        link.client.Close(); // nothing to close any more
        EXPECT_TRUE(IsOpen(fd));
        EXPECT_EQ(link.client.Send("x", 1), -1);
        EXPECT_EQ(errno, ENOTSOCK);
    }
    // The destroyed objects did not close the detached descriptor.
    ASSERT_TRUE(IsOpen(fd));
    Recorder other;
    ASSERT_TRUE(other.Attach(fd));
    EXPECT_FALSE(other.Attach(fd)); // already holds one
    other.Close();
    EXPECT_FALSE(IsOpen(fd));
    other.Close();
}
