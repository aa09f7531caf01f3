/*
 * Wraps the POSIX calls for TCP sockets as free functions over plain descriptors; the only state
 * they share is the process-wide SIGPIPE setting. A client makes a socket, connects it and then
 * sends and receives. ConnectWithTimeout and WaitWritable both wait through PollUntil, which
 * handles the deadline, signals and the cancel descriptor in one place. ConnectWithTimeout leaves
 * the socket open on failure, so the caller closes it.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>

void IgnoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

int CreateTcpSocket()
{
    IgnoreSigpipe();
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

bool SetNonBlocking(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    // The second fcntl is skipped when the flag already stands as wanted.
    return wanted == flags || fcntl(fd, F_SETFL, wanted) == 0;
}

bool SetNoDelay(int fd)
{
    const int on = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

namespace {
// Milliseconds left until `deadline`, never negative; -1 for no deadline.
int MsLeft(bool forever, std::chrono::steady_clock::time_point deadline)
{
    if (forever)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Zero makes poll check once without blocking; a negative number would make it wait without
    // limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Polls `fd` for `events` and `cancelFd` for input until the deadline.
SocketWait PollUntil(int fd, short events, int cancelFd, int timeoutMs)
{
    const bool forever = timeoutMs < 0;
    // The deadline is fixed once, so a signal does not restart the wait: with 500 ms and a signal
    // after 200, the next poll gets about 300.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int r = poll(fds, cancelFd >= 0 ? 2 : 1, MsLeft(forever, deadline));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return SocketWait::Failed;
        }
        if (r == 0)
            return SocketWait::TimedOut;
        // Checked first, so a cancel wins when both descriptors are ready.
        if (cancelFd >= 0 && (fds[1].revents & POLLIN))
            return SocketWait::Cancelled;
        // An error or hang-up counts as Ready, because the caller's next call on the socket
        // reports the actual cause. POLLNVAL means that the descriptor is not open.
        if (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL))
            return (fds[0].revents & POLLNVAL) ? SocketWait::Failed : SocketWait::Ready;
    }
}
}  // namespace

int ConnectWithTimeout(int fd, const sockaddr_in& address, int timeoutMs, int cancelFd)
{
    if (fd < 0)
        return EBADF;
    if (!SetNonBlocking(fd, true))
        return errno ? errno : EINVAL;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return 0;
    // With either error the connection attempt goes on in the kernel, so it is waited for and not
    // started again.
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    switch (PollUntil(fd, POLLOUT, cancelFd, timeoutMs)) {
    case SocketWait::Ready:
        break;
    case SocketWait::TimedOut:
        return ETIMEDOUT;
    case SocketWait::Cancelled:
        return EINTR;
    case SocketWait::Failed:
        return errno ? errno : EIO;
    }
    // Writable only means that the attempt has ended. SO_ERROR holds its outcome, 0 when
    // connected.
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return errno;
    return error;
}

ssize_t SendNoSignal(int fd, const void* bytes, std::size_t n)
{
    ssize_t r;
    do {
        // May take fewer than n bytes; the caller has to go on from the returned count.
        r = send(fd, bytes, n, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r;
}

ssize_t RecvBytesFrom(int fd, void* buffer, std::size_t n)
{
    ssize_t r;
    do {
        r = recv(fd, buffer, n, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

SocketWait WaitWritable(int fd, int cancelFd, int timeoutMs)
{
    return PollUntil(fd, POLLOUT, cancelFd, timeoutMs);
}

void CloseSocket(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The reset makes a second call harmless: it cannot close a number that the system has since
    // given to another descriptor.
    fd = kInvalidSocket;
}

bool IsSocketConnected(int fd)
{
    if (fd < 0)
        return false;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

bool MakeIPv4Address(const char* dotted, std::uint16_t port, sockaddr_in* out)
{
    if (!dotted || !out)
        return false;
    // Built in a local, so *out stays unchanged when the text is refused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, dotted, &a.sin_addr) != 1)
        return false;
    *out = a;
    return true;
}

int ListenLoopback(std::uint16_t wantedPort, std::uint16_t* port, int backlog)
{
    int fd = CreateTcpSocket();
    if (fd < 0)
        return kInvalidSocket;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", wantedPort, &a);
    socklen_t len = sizeof a;
    // getsockname overwrites `a` with the bound address, which is how the port chosen for a
    // request of 0 becomes known.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        CloseSocket(fd);
        return kInvalidSocket;
    }
    if (port)
        *port = ntohs(a.sin_port);
    return fd;
}
