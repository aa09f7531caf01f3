#include "platform/Socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

TEST(Socket, ConnectsToALoopbackListenerAndSendsWithoutSignal)
{
    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port);
    ASSERT_GE(listener, 0);
    ASSERT_NE(port, 0);
    int fd = CreateTcpSocket();
    sockaddr_in a{};
    ASSERT_TRUE(MakeIPv4Address("127.0.0.1", port, &a));
    EXPECT_EQ(ConnectWithTimeout(fd, a, 2000), 0);
    EXPECT_TRUE(IsSocketConnected(fd));
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    CloseSocket(peer);
    CloseSocket(listener);
    // Writing to a closed peer gives EPIPE (or ECONNRESET), never SIGPIPE.
    ssize_t r = 0;
    for (int i = 0; i < 100 && r >= 0; ++i)
        r = SendNoSignal(fd, "x", 1), usleep(1000);
    EXPECT_LT(r, 0);
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET);
    CloseSocket(fd);
    EXPECT_EQ(fd, kInvalidSocket);
    CloseSocket(fd);  // harmless twice
}

TEST(Socket, ConnectToAClosedPortFailsAtOnce)
{
    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port);
    ASSERT_GE(listener, 0);
    CloseSocket(listener);  // nothing listens there now
    int fd = CreateTcpSocket();
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", port, &a);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectWithTimeout(fd, a, 5000), ECONNREFUSED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(IsSocketConnected(fd));
    CloseSocket(fd);
}

TEST(Socket, ConnectHonoursItsTimeOutAndItsCancelFd)
{
    // A listener with a full backlog that never accepts: further connects stay pending (SYNs dropped).
    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", port, &a);
    int filler[4];
    for (int& f : filler) {
        f = CreateTcpSocket();
        ConnectWithTimeout(f, a, 200);
    }
    int fd = CreateTcpSocket();
    const auto start = std::chrono::steady_clock::now();
    const int r = ConnectWithTimeout(fd, a, 300);
    const auto took = std::chrono::steady_clock::now() - start;
    if (r == 0)
        GTEST_SKIP() << "the kernel accepted beyond the backlog; the pending case cannot be made here";
    EXPECT_EQ(r, ETIMEDOUT);
    EXPECT_LT(took, std::chrono::seconds(3));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "q", 1), 1);
    int fd2 = CreateTcpSocket();
    EXPECT_EQ(ConnectWithTimeout(fd2, a, 10000, pipeFds[0]), EINTR);
    close(pipeFds[0]);
    close(pipeFds[1]);
    CloseSocket(fd2);
    CloseSocket(fd);
    for (int& f : filler)
        CloseSocket(f);
    CloseSocket(listener);
}
