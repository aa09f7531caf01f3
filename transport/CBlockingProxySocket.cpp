/*
 * Makes a blocking connect out of a notification-driven socket. ConnectWithTimeout sets the proxy,
 * opens the socket, starts the connection and then polls until a flag or the deadline ends the
 * wait. The On... handlers report back only through m_connected and m_failed, which the loop reads
 * between polls.
 */
#include "transport/CBlockingProxySocket.h"

#include "platform/Clock.h"

#include <cerrno>
#include <climits>
#include <cstdint>

void CBlockingProxySocket::OnConnect(int error)
{
    CProxySocket::OnConnect(error);
    if (error != 0)
        m_failed = true;
}

void CBlockingProxySocket::OnSend(int error)
{
    // The base class handles the event first, so the proxy state tested below already reflects
    // this notification.
    CProxySocket::OnSend(error);
    ++m_sendCount;
    // The first OnSend comes when the socket becomes writable; with a proxy the handshake is still running then,
    // and the connection stands only at the OnSend that ends it.
    if (error == 0 && GetProxyOperation() == PROXYOP_NONE && GetSocket() != kInvalidSocket)
        m_connected = true;
}

void CBlockingProxySocket::OnProxyFailed(int)
{
    m_failed = true;
}

void CBlockingProxySocket::OnProxyListening(std::uint32_t, std::uint16_t) {}

int CBlockingProxySocket::ConnectWithTimeout(const char* host, unsigned short port, int proxyType,
                                             const char* proxyHost, unsigned short proxyPort, const char* user,
                                             const char* password, int seconds, int)
{
    // A null host or an unknown proxy type returns before Close, leaving an existing socket as it
    // was.
    if (!host)
        return 0;
    switch (proxyType) {
    case PROXY_NONE:
        SetProxy(PROXY_NONE);
        break;
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A:
        SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort);
        break;
    case PROXY_SOCKS5:
    case PROXY_HTTP11:
        if (user && *user)
            SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort, user, password ? password : "");
        else
            SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort);
        break;
    default:
        return 0;
    }

    Close();
    if (!Create())
        return 0;
    // The flags are cleared before Connect, so results of an earlier attempt cannot end this one.
    m_sendCount = 0;
    m_connected = false;
    m_failed = false;
    const std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(seconds > 0 ? seconds : 0) * 1000;
    // EWOULDBLOCK means the connection is still in progress, so the wait goes on.
    if (!Connect(host, port) && errno != EWOULDBLOCK) {
        Close();
        return 0;
    }
    // One deadline for the whole call, however many notifications come meanwhile.
    for (;;) {
        // Success is tested before the deadline, so a connection completed during the last poll
        // still counts. With seconds at 0 or below, PollOnce is not called at all.
        if (m_connected)
            return 1;
        const std::uint64_t now = MonotonicMs();
        if (m_failed || now >= deadline || GetSocket() == kInvalidSocket)
            break;
        // The remaining time is worked out anew for each poll and capped, since a large seconds
        // value times 1000 can exceed an int.
        const std::uint64_t left = deadline - now;
        if (PollOnce(left > INT_MAX ? INT_MAX : static_cast<int>(left)) < 0)
            break;
    }
    Close();
    return 0;
}
