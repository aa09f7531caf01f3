// POSIX socket helpers in place of the Winsock calls: TCP sockets, a connect that honours its time-out, sends
// that never raise SIGPIPE, and a loopback listener for test peers and benchmarks.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The invalid descriptor, as INVALID_SOCKET.
constexpr int kInvalidSocket = -1;

// Makes a writing to a closed connection return EPIPE instead of ending the process (once per process).
void IgnoreSigpipe();

// A new IPv4 TCP socket (close-on-exec, blocking), or kInvalidSocket with errno set.
int CreateTcpSocket();

// Switches the descriptor's O_NONBLOCK flag; false on failure.
bool SetNonBlocking(int fd, bool on);

// Turns Nagle's algorithm off (TCP_NODELAY): every write goes out at once instead of waiting for the
// acknowledgement of data still unacknowledged. False when the socket refused it (not a TCP socket).
bool SetNoDelay(int fd);

// Connects `fd` to `address`, waiting at most timeoutMs (negative: no limit). The socket is non-blocking
// afterwards. Returns 0 when connected, else the error: the connect's own (ECONNREFUSED, ENETUNREACH, ...) or
// ETIMEDOUT when the time ran out, EINTR when `cancelFd` (if not -1) became readable first.
int ConnectWithTimeout(int fd, const sockaddr_in& address, int timeoutMs, int cancelFd = -1);

// send() with MSG_NOSIGNAL, retried on EINTR; the count sent or -1 with errno.
ssize_t SendNoSignal(int fd, const void* bytes, std::size_t n);

// recv() retried on EINTR; the count read, 0 at the end of the stream, or -1 with errno.
ssize_t RecvBytesFrom(int fd, void* buffer, std::size_t n);

// How a wait for a socket ended.
enum class SocketWait { Ready, TimedOut, Cancelled, Failed };

// Waits until `fd` can be written, at most timeoutMs; Cancelled when `cancelFd` (if not -1) became readable.
SocketWait WaitWritable(int fd, int cancelFd, int timeoutMs);

// Closes the descriptor when it is valid and sets it to kInvalidSocket.
void CloseSocket(int& fd);

// True while the socket has a connected peer (getpeername succeeds).
bool IsSocketConnected(int fd);

// A listening TCP socket on 127.0.0.1 (port 0: any free port); the bound port in *port. kInvalidSocket on
// failure.
int ListenLoopback(std::uint16_t wantedPort, std::uint16_t* port, int backlog = 16);

// The IPv4 socket address of a dotted address and a port (host order), false when the text is no address.
bool MakeIPv4Address(const char* dotted, std::uint16_t port, sockaddr_in* out);
