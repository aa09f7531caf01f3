#include "platform/CAsyncSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

bool MakeNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

} // namespace

CAsyncSocket::~CAsyncSocket()
{
    if (m_fd != kInvalidSocket)
        ::close(m_fd);
}

void CAsyncSocket::ResetArming()
{
    m_connecting = false;
    m_listening = false;
    m_readArmed = true;
    m_writeArmed = false;
    m_acceptArmed = true;
    m_closeReported = false;
    m_hangUpIdle = false;
}

bool CAsyncSocket::Create(unsigned short port, in_addr_t address)
{
    if (m_fd != kInvalidSocket) {
        errno = EISCONN;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (port != 0 || address != INADDR_ANY) {
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = address;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
    }
    m_fd = fd;
    ResetArming();
    return true;
}

bool CAsyncSocket::Attach(int fd)
{
    if (m_fd != kInvalidSocket || fd < 0) {
        errno = EINVAL;
        return false;
    }
    if (!MakeNonBlocking(fd))
        return false;
    m_fd = fd;
    ResetArming();
    // A socket that is already connected is writable at once, as Windows reports after an attach.
    sockaddr_in peer{};
    m_writeArmed = GetPeerName(&peer);
    return true;
}

int CAsyncSocket::Detach()
{
    const int fd = m_fd;
    m_fd = kInvalidSocket;
    ResetArming();
    return fd;
}

void CAsyncSocket::Close()
{
    if (m_fd != kInvalidSocket) {
        ::close(m_fd);
        m_fd = kInvalidSocket;
    }
    ResetArming();
}

int CAsyncSocket::ConnectAddress(const sockaddr_in& address)
{
    if (m_fd == kInvalidSocket) {
        errno = ENOTSOCK;
        return 0;
    }
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // Stood at once (possible on loopback): the connect and first write notifications still come.
        m_connecting = true;
        return 1;
    }
    if (errno == EINPROGRESS) {
        m_connecting = true;
        errno = EWOULDBLOCK;
    }
    return 0;
}

bool CAsyncSocket::CanTransfer(int length) const
{
    if (m_fd == kInvalidSocket) {
        errno = ENOTSOCK;
        return false;
    }
    if (length < 0) {
        errno = EINVAL;
        return false;
    }
    return true;
}

int CAsyncSocket::Send(const void* data, int length, int flags)
{
    if (!CanTransfer(length))
        return kSocketError;
    const ssize_t n = ::send(m_fd, data, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
    if (n < 0) {
        if (WouldBlock(errno))
            m_writeArmed = true;
        return kSocketError;
    }
    return static_cast<int>(n);
}

int CAsyncSocket::Receive(void* data, int length, int flags)
{
    if (!CanTransfer(length))
        return kSocketError;
    m_readArmed = true;
    m_hangUpIdle = false;
    const ssize_t n = ::recv(m_fd, data, static_cast<std::size_t>(length), flags);
    return n < 0 ? kSocketError : static_cast<int>(n);
}

bool CAsyncSocket::ListenBacklog(int backlog)
{
    if (m_fd == kInvalidSocket) {
        errno = ENOTSOCK;
        return false;
    }
    if (::listen(m_fd, backlog) != 0)
        return false;
    m_listening = true;
    m_acceptArmed = true;
    return true;
}

bool CAsyncSocket::AcceptInto(CAsyncSocket& other, sockaddr_in* peer)
{
    if (m_fd == kInvalidSocket || other.m_fd != kInvalidSocket) {
        errno = EINVAL;
        return false;
    }
    m_acceptArmed = true;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    other.m_fd = fd;
    other.ResetArming();
    other.m_writeArmed = true;
    if (peer)
        *peer = from;
    return true;
}

bool CAsyncSocket::GetPeerName(sockaddr_in* out) const
{
    socklen_t length = sizeof *out;
    return m_fd != kInvalidSocket && ::getpeername(m_fd, reinterpret_cast<sockaddr*>(out), &length) == 0;
}

bool CAsyncSocket::GetSockName(sockaddr_in* out) const
{
    socklen_t length = sizeof *out;
    return m_fd != kInvalidSocket && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(out), &length) == 0;
}

void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnClose(int) {}

int CAsyncSocket::WantedEvents() const
{
    if (m_fd == kInvalidSocket)
        return -1;
    if (m_connecting)
        return POLLOUT;
    if (m_listening)
        return m_acceptArmed ? POLLIN : -1;
    int events = 0;
    if (m_readArmed)
        events |= POLLIN | POLLRDHUP;
    if (m_writeArmed)
        events |= POLLOUT;
    // With nothing armed the socket is still watched for errors and hang-up, until those have been told.
    if (events == 0 && (m_closeReported || m_hangUpIdle))
        return -1;
    return events;
}

void CAsyncSocket::Dispatch(short revents)
{
    // Each notification may close or detach the socket, so the fd is checked again before the next one.
    const int fd = m_fd;
    if (fd == kInvalidSocket)
        return;
    if (m_connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        m_connecting = false;
        OnConnect(error);
        if (error == 0 && m_fd == fd) {
            m_writeArmed = false;
            OnSend(0);
        }
        return;
    }
    if (m_listening) {
        if (revents & (POLLIN | POLLERR | POLLHUP)) {
            m_acceptArmed = false;
            OnAccept(0);
        }
        return;
    }
    if (revents & POLLERR) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        m_readArmed = false;
        if (!m_closeReported) {
            m_closeReported = true;
            OnClose(error ? error : ECONNRESET);
        }
        return;
    }
    int waiting = 0;
    const bool ended = (revents & (POLLHUP | POLLRDHUP)) != 0;
    if (ended && ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = 0;
    if (m_readArmed && (revents & (POLLIN | POLLHUP | POLLRDHUP))) {
        m_readArmed = false;
        if (!ended || waiting > 0) {
            OnReceive(0);
        } else if (!m_closeReported) {
            // The peer's end of stream, told once the bytes before it have been read.
            m_closeReported = true;
            OnClose(0);
        }
        if (m_fd != fd)
            return;
    } else if (!m_readArmed && (revents & POLLHUP) && !m_closeReported) {
        if (waiting == 0) {
            m_closeReported = true;
            OnClose(0);
            if (m_fd != fd)
                return;
        } else {
            m_hangUpIdle = true; // watched again once the owner reads
        }
    }
    if ((revents & POLLOUT) && m_writeArmed) {
        m_writeArmed = false;
        OnSend(0);
    }
}

int CAsyncSocket::PollOnce(int timeoutMs)
{
    CAsyncSocket* self = this;
    return PollSockets(&self, 1, timeoutMs);
}

int CAsyncSocket::PollSockets(CAsyncSocket* const* sockets, std::size_t count, int timeoutMs)
{
    std::vector<pollfd> fds;
    std::vector<CAsyncSocket*> owners;
    for (std::size_t i = 0; i < count; ++i) {
        CAsyncSocket* s = sockets[i];
        if (!s)
            continue;
        const int events = s->WantedEvents();
        if (events < 0)
            continue;
        fds.push_back(pollfd{s->m_fd, static_cast<short>(events), 0});
        owners.push_back(s);
    }
    if (fds.empty()) {
        errno = EINVAL;
        return -1;
    }
    int ready;
    do
        ready = ::poll(fds.data(), fds.size(), timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return ready;
    bool dispatched = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // Skip a socket that an earlier handler closed or replaced.
        if (fds[i].revents == 0 || owners[i]->m_fd != fds[i].fd)
            continue;
        owners[i]->Dispatch(fds[i].revents);
        dispatched = true;
    }
    return dispatched ? 1 : 0;
}
