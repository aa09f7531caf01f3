// CAsyncSocket: a non-blocking IPv4 TCP socket whose readiness is reported through virtual notifications, in the
// manner of the Windows asynchronous socket it stands in for. There is no hidden window: the thread that owns the
// socket drives it with PollOnce/PollSockets, which wait with poll() and turn what became ready into calls of
// OnConnect, OnReceive, OnSend, OnAccept and OnClose on that same thread.
//
// Notifications follow the Windows rules, so that a handler that reads nothing is not called again and again:
// OnReceive comes once and again only after Receive has been called; OnSend comes once when a connect completes and
// again only after a Send that would have blocked; OnAccept comes once and again only after Accept; OnConnect and
// OnClose come once per connection. Errors are errno values (0 = none); the operations return the Winsock shapes:
// non-zero/zero, or a byte count with -1 (SOCKET_ERROR) for failure, errno telling why.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

class CAsyncSocket
{
public:
    static constexpr int kInvalidSocket = -1;
    static constexpr int kSocketError = -1;

    CAsyncSocket() = default;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;
    // Closes the socket when the object still holds one.
    virtual ~CAsyncSocket();

    // Creates a non-blocking TCP socket bound to `port` on `address` (0, INADDR_ANY: any port, any address).
    bool Create(unsigned short port = 0, in_addr_t address = INADDR_ANY);
    // Takes over a socket made elsewhere (made non-blocking here); fails when this object already holds one.
    bool Attach(int fd);
    // Gives the socket up without closing it; the object holds none afterwards.
    int Detach();
    // The socket, or kInvalidSocket.
    int GetSocket() const { return m_fd; }

    // Closes the socket (once); harmless when there is none.
    virtual void Close();

    // Starts a connect. Non-zero when it stands at once; zero otherwise, with errno EINPROGRESS (mapped to
    // EWOULDBLOCK) while it is under way, in which case OnConnect reports how it ended.
    int ConnectAddress(const sockaddr_in& address);
    // Sends up to `length` bytes without blocking and without SIGPIPE: the count sent, or -1 with errno.
    virtual int Send(const void* data, int length, int flags = 0);
    // Receives up to `length` bytes: the count, 0 at the peer's end of stream, or -1 with errno.
    virtual int Receive(void* data, int length, int flags = 0);
    // Listens with the given backlog.
    bool ListenBacklog(int backlog);
    // Accepts one waiting connection into `other` (which must hold no socket).
    bool AcceptInto(CAsyncSocket& other, sockaddr_in* peer = nullptr);

    bool GetPeerName(sockaddr_in* out) const;
    bool GetSockName(sockaddr_in* out) const;

    // Notifications; the bodies here do nothing. `error` is 0 or the errno of the failure.
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnAccept(int error);
    virtual void OnClose(int error);

    // Waits up to `timeoutMs` (-1: no limit) for this socket and dispatches what became ready. 1 when something
    // was dispatched, 0 on the time-out, -1 when poll failed or there is nothing to wait for.
    int PollOnce(int timeoutMs);
    // The same for several sockets of one thread (null entries are skipped).
    static int PollSockets(CAsyncSocket* const* sockets, std::size_t count, int timeoutMs);

private:
    int WantedEvents() const; // poll events, or -1 when the socket is not to be polled
    void Dispatch(short revents);
    void ResetArming();
    // A send or receive of `length` bytes may go to the system: false with errno set when there is no socket
    // (ENOTSOCK) or the length is negative (EINVAL).
    bool CanTransfer(int length) const;

    int m_fd = kInvalidSocket;
    bool m_connecting = false; // a connect is under way: OnConnect is due
    bool m_listening = false;
    bool m_readArmed = true;      // OnReceive may come
    bool m_writeArmed = false;    // OnSend may come
    bool m_acceptArmed = true;    // OnAccept may come
    bool m_closeReported = false; // OnClose came
    bool m_hangUpIdle = false;    // hung up with unread bytes: not polled until the owner reads
};
