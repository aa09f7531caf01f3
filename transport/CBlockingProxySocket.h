// CBlockingProxySocket: the proxy socket behind one blocking call. ConnectWithTimeout opens the connection to the
// target (directly or through the proxy) and runs the whole handshake on the calling thread, polling only this
// socket, until the connection stands, a step fails or one absolute deadline passes. On success the caller takes
// the connected socket with Detach and hands it on (to CNetSocket::Attach), so that it is closed exactly once.
#pragma once

#include "transport/CProxySocket.h"

class CBlockingProxySocket : public CProxySocket
{
public:
    CBlockingProxySocket() = default;
    ~CBlockingProxySocket() override = default;

    // Connects to `host`:`port` through a proxy of `proxyType` at `proxyHost`:`proxyPort`, with `user` and
    // `password` for SOCKS5 and HTTP when `user` is a non-empty text, within `seconds`. 1 when the connection
    // stands (the socket stays in this object until Detach); 0 when anything failed, at once for a refusal or a
    // failed step, else at the deadline; the socket is then closed. `reserved` is not used.
    int ConnectWithTimeout(const char* host, unsigned short port, int proxyType, const char* proxyHost,
                           unsigned short proxyPort, const char* user, const char* password, int seconds, int reserved);

    // OnSend notifications since the last connect began.
    int GetSendCount() const { return m_sendCount; }

protected:
    void OnConnect(int error) override;
    void OnSend(int error) override;
    void OnProxyFailed(int operation) override;
    void OnProxyListening(std::uint32_t address, std::uint16_t port) override;

private:
    int m_sendCount = 0;
    bool m_connected = false; // the connection to the target stands
    bool m_failed = false;    // the connect or a proxy step failed
};
