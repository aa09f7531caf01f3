// CProxySocket: an asynchronous socket that connects to a target either directly or through a SOCKS4, SOCKS4A,
// SOCKS5 (no authentication, or user name and password) or HTTP/1.1 CONNECT proxy, and can listen for one incoming
// connection through a SOCKS proxy (BIND).
//
// The handshake is a state machine run from the socket's own notifications: OnConnect sends the first request,
// OnReceive reads each reply and sends the next request. A reply is read exactly to its end and never past it,
// because the bytes after it already belong to the tunnelled stream. Completion is told through OnSend(0) for a
// connect and OnAccept(0) for a listen; a failed step closes the socket, keeps its ProxyError and calls
// OnProxyFailed with the operation that was running. While a handshake runs Send and Receive would block.
//
// Credentials are used only when a non-empty user name is given; they are never logged.
#pragma once

#include "platform/CAsyncSocket.h"

#include <cstdint>
#include <string>
#include <vector>

// The kind of proxy (the key "Sock" of the user's proxy settings).
enum ProxyType : int {
    PROXY_NONE = 0,
    PROXY_SOCKS4 = 1,
    PROXY_SOCKS4A = 2,
    PROXY_SOCKS5 = 3,
    PROXY_HTTP11 = 4,
};

// What the proxy handshake is doing.
enum ProxyOperation : int {
    PROXYOP_NONE = 0, // the socket behaves as a plain asynchronous socket
    PROXYOP_CONNECT = 1,
    PROXYOP_LISTEN = 2,
};

// The socket's last proxy error.
enum ProxyError : int {
    PROXYERROR_NONE = 0,
    PROXYERROR_NOCONN = 1,          // the connection to the proxy could not be started
    PROXYERROR_REQUESTFAILED = 2,   // a send or receive error, a refusal or a malformed reply
    PROXYERROR_AUTHREQUIRED = 3,    // SOCKS5 version other than 5, or none of the offered methods accepted
    PROXYERROR_AUTHTYPEUNKNOWN = 4, // SOCKS5 chose a method other than none or user name and password
    PROXYERROR_AUTHFAILED = 5,      // SOCKS5 user name and password refused (or their answer unreadable)
    PROXYERROR_AUTHNOLOGON = 6,     // SOCKS5 asks for user name and password but none are set
    PROXYERROR_CANTRESOLVEHOST = 7, // SOCKS4 needs an address and the target cannot be resolved locally
};

class CProxySocket : public CAsyncSocket
{
public:
    // Longest HTTP proxy reply (status line and headers) accepted before the step fails.
    static constexpr std::size_t kMaxHttpReply = 8192;

    CProxySocket() = default;
    ~CProxySocket() override = default;

    // No proxy: connect directly.
    void SetProxy(int type);
    // A proxy without credentials.
    void SetProxy(int type, const std::string& proxyHost, unsigned short proxyPort);
    // A proxy with user name and password; an empty user name means no credentials.
    void SetProxy(int type, const std::string& proxyHost, unsigned short proxyPort, const std::string& user,
                  const std::string& password);

    // Connects to `host` (a dotted address or a name) and `port`, directly or through the proxy. Through a proxy:
    // non-zero when the connect to the proxy stands or is under way, zero on failure with GetProxyError and errno
    // telling why. Directly: the plain connect's result (zero with EWOULDBLOCK while under way). A name the local
    // resolver does not know goes to SOCKS4A, SOCKS5 and HTTP proxies as a name; SOCKS4 fails with error 7.
    int Connect(const std::string& host, unsigned short port);
    // The same for a target given by address.
    int Connect(const sockaddr_in& target);
    // Through a SOCKS proxy: asks it to listen for one connection from `peer`; the proxy's listening address comes
    // through OnProxyListening, the connection through OnAccept. Zero when the proxy cannot be reached or the type
    // has no BIND (none, HTTP).
    int ListenViaProxy(const sockaddr_in& peer);
    // Listens directly (backlog 5).
    int Listen();
    // Through a proxy the proxy connection itself is the accepted connection and moves to `other`; directly a
    // plain accept.
    int Accept(CAsyncSocket& other, sockaddr_in* peer = nullptr);

    // Would block (EWOULDBLOCK) while a handshake runs; otherwise the plain operations.
    int Send(const void* data, int length, int flags = 0) override;
    int Receive(void* data, int length, int flags = 0) override;
    // Forgets the handshake and closes the socket.
    void Close() override;

    int GetProxyError() const { return m_lastError; }
    int GetProxyOperation() const { return m_operation; }
    int GetProxyType() const { return m_proxyType; }

protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    // The proxy hanging up during a handshake fails the step.
    void OnClose(int error) override;

    // A step failed; the socket is closed already.
    virtual void OnProxyFailed(int operation);
    // A listen through the proxy stands at `address` and `port` (both in network order).
    virtual void OnProxyListening(std::uint32_t address, std::uint16_t port);

private:
    // Clears the last error; false (errno EALREADY) while a handshake runs.
    bool BeginOperation();
    // Sets the target (`host` empty when it goes by address; port and address in network order) and connects to
    // the proxy for `operation`: 1 when the connect stands or is under way, 0 with the error set.
    int StartProxyConnect(int operation, const std::string& host, std::uint16_t port, std::uint32_t address);
    void ResetProxyReply();
    void ClearProxyOperation();
    void FailStep(int error);
    bool SendAllOrFail(const std::vector<std::uint8_t>& request);
    // Reads the current reply up to `wanted` bytes; false while more are to come, or after failing the step
    // with `error` when the proxy hangs up or the receive fails.
    bool ReadReply(std::size_t wanted, int error);
    // A listen's first answer came: tells where the proxy listens (its own address when it says 0.0.0.0).
    void AnnounceListening(std::uint32_t address, std::uint16_t port, int nextStep);
    // A listen's second answer came: the proxy connection is the accepted one.
    void AcceptThroughProxy();
    void SendFirstRequest();
    void SendSocks5Request();
    void OnSocks4Reply();
    void OnSocks5Reply();
    void OnHttpReply();
    void Complete();

    std::string m_targetHost;          // the name given to Connect, or its dotted address
    std::vector<std::uint8_t> m_reply; // bytes of the current reply read so far
    std::size_t m_expected = 0;        // length of the current reply once known
    std::string m_httpReply;
    int m_step = 0;
    int m_operation = PROXYOP_NONE;
    std::uint16_t m_targetPort = 0;    // network order
    std::uint32_t m_targetAddress = 0; // network order; 0 when the target goes by name
    int m_lastError = PROXYERROR_NONE;
    int m_proxyType = PROXY_NONE;
    std::string m_proxyHost;
    unsigned short m_proxyPort = 0;
    std::string m_user;
    std::string m_password;
    bool m_useCredentials = false;
};
