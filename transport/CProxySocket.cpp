/*
 * Carries out proxy handshakes over a non-blocking socket: a public call stores the target and
 * starts the connect to the proxy, and later notifications send requests and parse answers until
 * the stream is handed to the caller. m_operation tells whether a handshake runs, and m_step which
 * answer is awaited: 0 before the first request, 1 for its answer, 2 for the SOCKS5 logon or a
 * SOCKS4 listen's second answer, 3 for the SOCKS5 request, 4 for a SOCKS5 listen's second answer.
 * Partly read replies stay in m_reply, m_expected and m_httpReply between notifications. The proxy
 * has to be set before an operation starts.
 */
#include "transport/CProxySocket.h"

#include "platform/Resolver.h"
#include "transport/CBase64Codec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint8_t kSocks4Version = 4;
constexpr std::uint8_t kSocks4Granted = 90;
constexpr std::uint8_t kSocks5Version = 5;
constexpr std::uint8_t kMethodNone = 0;
constexpr std::uint8_t kMethodUserPassword = 2;
constexpr std::uint8_t kMethodNoneAcceptable = 0xFF;
constexpr std::uint8_t kUserPasswordVersion = 1;
constexpr std::uint8_t kAddressIPv4 = 1;
constexpr std::uint8_t kAddressName = 3;
constexpr std::uint8_t kAddressIPv6 = 4;
// A zero byte, the status, two bytes of port and four of address; OnSocks4Reply reads the port at
// index 2 and the address at index 4.
constexpr std::size_t kSocks4ReplyLength = 8;
constexpr std::size_t kSocks5HeadLength = 5; // enough to tell the whole reply's length
// Names, users and passwords travel behind a one-byte length. A longer one has to be refused
// before the cast, since 256 would be sent as length 0.
constexpr std::size_t kMaxOneByteLength = 255;

// Appends a value kept in network order, byte by byte as it lies in memory.
template <typename T> void PutNetworkOrder(std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::uint8_t b : bytes)
        out.push_back(b);
}

// The port is already in network order, so nothing is swapped here: 1080 lies in memory as 04 38
// on any host.
void PutPort(std::vector<std::uint8_t>& out, std::uint16_t networkPort)
{
    PutNetworkOrder(out, networkPort);
}
void PutAddress(std::vector<std::uint8_t>& out, std::uint32_t networkAddress)
{
    PutNetworkOrder(out, networkAddress);
}

std::string DottedAddress(std::uint32_t networkAddress)
{
    // INET_ADDRSTRLEN has room for the longest dotted form and its terminator.
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = networkAddress;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Copied with memcpy because p may point at any offset of a reply, aligned or not. The result
// stays in network order, and four bytes must be readable.
std::uint32_t ReadAddress(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t ReadPort(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The whole length of a SOCKS5 reply from its first five bytes; 0 for an address type that has no known size.
std::size_t Socks5ReplyLength(const std::vector<std::uint8_t>& head)
{
    // Indexes 3 and 4 are read, so the caller must hold five bytes already.
    switch (head[3]) {
    case kAddressIPv4:
        // Four leading bytes, four of address, two of port.
        return 10;
    case kAddressName:
        // Four leading bytes, the length byte, the name and two bytes of port: a 9-byte name gives
        // 16.
        return 7 + static_cast<std::size_t>(head[4]);
    case kAddressIPv6:
        // Four leading bytes, sixteen of address, two of port.
        return 22;
    default:
        return 0;
    }
}

// Whether a target name can stand in the CONNECT request line and Host header: no blank, no control character
// (a CR LF in it would end the line and start a header of the name's choosing).
bool FitsRequestLine(const std::string& name)
{
    // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and count
    // as control characters. An empty name passes; it stands for a target given by address.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

// The Basic credentials: base64 of "user:password" on one line (the form without line breaks).
bool EncodeBasicCredentials(const std::string& plain, std::string* out)
{
    CBase64Codec codec;
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    std::vector<std::uint8_t> characters;
    // On failure `out` is left as it was.
    if (!codec.Base64EncodeBytes(bytes, characters))
        return false;
    out->assign(characters.begin(), characters.end());
    return true;
}

// The IPv4 socket address of `address` and `port` (host order).
sockaddr_in IPv4Address(in_addr address, unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr = address;
    return a;
}

} // namespace

// Wipes host and credentials so that nothing of an earlier proxy is reused; the longer overloads
// build on this one. OnReceive picks its reply reader by m_proxyType at each notification, so the
// type must not change while a handshake runs.
void CProxySocket::SetProxy(int type)
{
    m_proxyType = type;
    m_proxyHost.clear();
    m_proxyPort = 0;
    m_user.clear();
    m_password.clear();
    m_useCredentials = false;
}

void CProxySocket::SetProxy(int type, const std::string& proxyHost, unsigned short proxyPort)
{
    SetProxy(type);
    m_proxyHost = proxyHost;
    m_proxyPort = proxyPort;
}

void CProxySocket::SetProxy(int type, const std::string& proxyHost, unsigned short proxyPort, const std::string& user,
                            const std::string& password)
{
    // Has to come first: it clears the credentials that are stored below.
    SetProxy(type, proxyHost, proxyPort);
    // An empty user name cannot log on anywhere: a proxy that offers both methods would pick user name and
    // password and refuse it. Without a name the connection goes without credentials.
    m_useCredentials = !user.empty();
    if (m_useCredentials) {
        m_user = user;
        m_password = password;
    }
}

bool CProxySocket::BeginOperation()
{
    // Cleared before the check, so a call refused because of a running handshake reads
    // PROXYERROR_NONE and only errno tells why.
    m_lastError = PROXYERROR_NONE;
    if (m_operation != PROXYOP_NONE) {
        errno = EALREADY;
        return false;
    }
    return true;
}

int CProxySocket::Connect(const std::string& host, unsigned short port)
{
    if (!BeginOperation())
        return 0;
    in_addr resolved{};
    const bool known = ResolveHostIPv4(host, &resolved);
    if (m_proxyType == PROXY_NONE) {
        if (!known) {
            errno = EINVAL;
            return 0;
        }
        return ConnectAddress(IPv4Address(resolved, port));
    }
    // The range test relies on the numeric order of ProxyType. An empty host is refused because
    // further on an empty m_targetHost means that the target goes by address.
    if (m_proxyType < PROXY_SOCKS4 || m_proxyType > PROXY_HTTP11 || host.empty()) {
        errno = EINVAL;
        return 0;
    }
    // A SOCKS4 request has room only for a four-byte address, so a name cannot be passed on.
    if (!known && m_proxyType == PROXY_SOCKS4) {
        m_lastError = PROXYERROR_CANTRESOLVEHOST;
        errno = EINVAL;
        return 0;
    }
    // Both name and address are handed over: SOCKS4A and SOCKS5 send the address when it is not 0,
    // while HTTP sends the name even if it was resolved here.
    return StartProxyConnect(PROXYOP_CONNECT, host, htons(port), known ? resolved.s_addr : 0);
}

int CProxySocket::Connect(const sockaddr_in& target)
{
    if (!BeginOperation())
        return 0;
    if (m_proxyType == PROXY_NONE)
        return ConnectAddress(target);
    if (m_proxyType < PROXY_SOCKS4 || m_proxyType > PROXY_HTTP11 || target.sin_family != AF_INET) {
        errno = EINVAL;
        return 0;
    }
    // sin_port is in network order already, unlike the port of the other overload, so it is not
    // converted.
    return StartProxyConnect(PROXYOP_CONNECT, "", target.sin_port, target.sin_addr.s_addr);
}

int CProxySocket::ListenViaProxy(const sockaddr_in& peer)
{
    if (!BeginOperation())
        return 0;
    // Only SOCKS has a BIND command.
    if (m_proxyType < PROXY_SOCKS4 || m_proxyType > PROXY_SOCKS5) {
        m_lastError = PROXYERROR_NOCONN;
        errno = EINVAL;
        return 0;
    }
    // Only the peer's address goes into the request; its port is sent as 0.
    return StartProxyConnect(PROXYOP_LISTEN, "", 0, peer.sin_addr.s_addr);
}

int CProxySocket::StartProxyConnect(int operation, const std::string& host, std::uint16_t port,
                                    std::uint32_t address)
{
    m_targetHost = host;
    m_targetPort = port;
    m_targetAddress = address;
    in_addr proxy{};
    if (!ResolveHostIPv4(m_proxyHost, &proxy)) {
        m_lastError = PROXYERROR_NOCONN;
        errno = EINVAL;
        return 0;
    }
    // A non-blocking connect that is still under way returns zero with EWOULDBLOCK, which counts
    // as started; OnConnect takes over from there.
    if (!ConnectAddress(IPv4Address(proxy, m_proxyPort)) && errno != EWOULDBLOCK) {
        m_lastError = PROXYERROR_NOCONN;
        return 0;
    }
    // The handshake state is set only once the connect has started. The failure returns above
    // leave m_operation at PROXYOP_NONE, so the next call is not turned away with EALREADY.
    ResetProxyReply();
    m_step = 0;
    m_operation = operation;
    return 1;
}

int CProxySocket::Listen()
{
    m_lastError = PROXYERROR_NONE;
    return ListenBacklog(5) ? 1 : 0;
}

int CProxySocket::Accept(CAsyncSocket& other, sockaddr_in* peer)
{
    m_lastError = PROXYERROR_NONE;
    if (m_proxyType == PROXY_NONE)
        return AcceptInto(other, peer) ? 1 : 0;
    // AcceptThroughProxy ends the operation before it calls OnAccept, so an Accept made from there
    // gets past this test. An earlier one gets EWOULDBLOCK. `other` must not hold a socket yet, as
    // it is about to take this one.
    if (m_operation != PROXYOP_NONE || GetSocket() == kInvalidSocket || other.GetSocket() != kInvalidSocket) {
        errno = m_operation != PROXYOP_NONE ? EWOULDBLOCK : EINVAL;
        return 0;
    }
    // Asked before Detach, while this object still holds the descriptor. The address is that of
    // the proxy, the other end of this connection; it is zeroed when it cannot be read.
    if (peer && !GetPeerName(peer))
        std::memset(peer, 0, sizeof *peer);
    // The descriptor has one owner at a time: it leaves this object, goes to `other`, and comes
    // back here if `other` does not take it.
    const int fd = Detach();
    if (!other.Attach(fd)) {
        Attach(fd);
        return 0;
    }
    return 1;
}

// The handshake itself calls CAsyncSocket::Send and CAsyncSocket::Receive directly; going through
// these overrides it would block itself.
int CProxySocket::Send(const void* data, int length, int flags)
{
    m_lastError = PROXYERROR_NONE;
    if (m_operation != PROXYOP_NONE) {
        errno = EWOULDBLOCK;
        return kSocketError;
    }
    return CAsyncSocket::Send(data, length, flags);
}

int CProxySocket::Receive(void* data, int length, int flags)
{
    m_lastError = PROXYERROR_NONE;
    if (m_operation != PROXYOP_NONE) {
        errno = EWOULDBLOCK;
        return kSocketError;
    }
    return CAsyncSocket::Receive(data, length, flags);
}

// m_lastError is left alone, so the error set by FailStep can still be read after the close.
void CProxySocket::Close()
{
    ResetProxyReply();
    ClearProxyOperation();
    CAsyncSocket::Close();
}

void CProxySocket::OnProxyFailed(int) {}
void CProxySocket::OnProxyListening(std::uint32_t, std::uint16_t) {}

// m_expected must go back to 0 together with the bytes: OnSocks5Reply takes a non-zero value as
// the length of the reply being read and would skip the checks on the next reply's head.
void CProxySocket::ResetProxyReply()
{
    m_reply.clear();
    m_reply.shrink_to_fit();
    m_expected = 0;
    m_httpReply.clear();
}

void CProxySocket::ClearProxyOperation()
{
    m_step = 0;
    m_operation = PROXYOP_NONE;
}

// The operation is saved first because Close resets it. OnProxyFailed runs last, when the state is
// already cleared, and the callers return straight after this without touching the handshake
// again.
void CProxySocket::FailStep(int error)
{
    const int operation = m_operation;
    m_lastError = error;
    Close();
    OnProxyFailed(operation);
}

// No unsent rest is kept for later, so a short send fails the step just as an error does. False
// means that FailStep has already run.
bool CProxySocket::SendAllOrFail(const std::vector<std::uint8_t>& request)
{
    const int sent = CAsyncSocket::Send(request.data(), static_cast<int>(request.size()));
    if (sent != static_cast<int>(request.size())) {
        FailStep(PROXYERROR_REQUESTFAILED);
        return false;
    }
    return true;
}

void CProxySocket::OnConnect(int error)
{
    CAsyncSocket::OnConnect(error);
    m_lastError = PROXYERROR_NONE;
    if (error != 0) {
        ClearProxyOperation();
        return;
    }
    // A step other than 0 means the first request is out, and a repeated notification must not
    // send it again.
    if (m_operation == PROXYOP_NONE || m_step != 0)
        return;
    ResetProxyReply();
    SendFirstRequest();
}

void CProxySocket::SendFirstRequest()
{
    std::vector<std::uint8_t> request;
    // The command byte is 1 for connect and 2 for bind, the same in SOCKS4 and SOCKS5.
    const std::uint8_t command = m_operation == PROXYOP_LISTEN ? 2 : 1;
    if (m_proxyType == PROXY_SOCKS4 || m_proxyType == PROXY_SOCKS4A) {
        // An address with three zero bytes and a non-zero last one tells a SOCKS4A proxy that a
        // name follows the user id. An unresolved "abc" at port 80 goes out as 04 01 00 50, 00 00
        // 00 01, 00, 61 62 63 00.
        const bool byName = m_proxyType == PROXY_SOCKS4A && m_targetAddress == 0;
        request = {kSocks4Version, command};
        PutPort(request, m_targetPort);
        PutAddress(request, byName ? htonl(1) : m_targetAddress);
        request.push_back(0); // the empty user id
        if (byName) {
            request.insert(request.end(), m_targetHost.begin(), m_targetHost.end());
            request.push_back(0);
        }
    } else if (m_proxyType == PROXY_SOCKS5) {
        // Version, number of methods, then the methods: 05 02 02 00 with credentials, 05 01 00
        // without.
        if (m_useCredentials)
            request = {kSocks5Version, 2, kMethodUserPassword, kMethodNone};
        else
            request = {kSocks5Version, 1, kMethodNone};
    } else if (m_proxyType == PROXY_HTTP11) {
        // Tested before the name is put into the text, where it appears twice.
        if (!FitsRequestLine(m_targetHost)) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        const std::string target = (m_targetHost.empty() ? DottedAddress(m_targetAddress) : m_targetHost) + ":" +
                                   std::to_string(ntohs(m_targetPort));
        std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
        if (m_useCredentials) {
            const std::string plain = m_user + ":" + m_password;
            std::string encoded;
            if (!EncodeBasicCredentials(plain, &encoded)) {
                FailStep(PROXYERROR_REQUESTFAILED);
                return;
            }
            text += "Authorization: Basic " + encoded + "\r\n";
            text += "Proxy-Authorization: Basic " + encoded + "\r\n";
        }
        // The empty line ends the request header.
        text += "\r\n";
        request.assign(text.begin(), text.end());
    } else {
        FailStep(PROXYERROR_REQUESTFAILED);
        return;
    }
    // Only after a full send: on failure FailStep has put m_step back to 0, and it must stay
    // there.
    if (SendAllOrFail(request))
        m_step = 1;
}

// Sent once the proxy has chosen no authentication or has accepted the logon. A name "abc" at port
// 80 gives 05 01 00 03 03 61 62 63 00 50: version, command, a zero byte, address type, name
// length, name, port.
void CProxySocket::SendSocks5Request()
{
    const std::uint8_t command = m_operation == PROXYOP_LISTEN ? 2 : 1;
    std::vector<std::uint8_t> request = {kSocks5Version, command, 0};
    // The address wins when there is one. Without a name it is sent even if it is 0, as for a
    // listen that names no particular peer.
    if (m_targetAddress != 0 || m_targetHost.empty()) {
        request.push_back(kAddressIPv4);
        PutAddress(request, m_targetAddress);
    } else {
        if (m_targetHost.size() > kMaxOneByteLength) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        request.push_back(kAddressName);
        request.push_back(static_cast<std::uint8_t>(m_targetHost.size()));
        request.insert(request.end(), m_targetHost.begin(), m_targetHost.end());
    }
    PutPort(request, m_targetPort);
    if (SendAllOrFail(request))
        m_step = 3;
}

// `wanted` is the total length, not the rest: with 5 bytes held and 10 wanted, at most 5 more are
// asked for. Bytes already read stay in m_reply, so the next notification repeats the call and
// goes on where this one stopped.
bool CProxySocket::ReadReply(std::size_t wanted, int error)
{
    while (m_reply.size() < wanted) {
        std::uint8_t chunk[64];
        const std::size_t want = std::min(wanted - m_reply.size(), sizeof chunk);
        const int n = CAsyncSocket::Receive(chunk, static_cast<int>(want));
        if (n > 0) {
            m_reply.insert(m_reply.end(), chunk, chunk + n);
            continue;
        }
        // Nothing more for now; errno has a meaning only when n is negative, not at end of stream.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        FailStep(error); // the proxy's end of stream or a receive error
        return false;
    }
    return true;
}

void CProxySocket::OnReceive(int error)
{
    CAsyncSocket::OnReceive(error);
    if (m_operation == PROXYOP_NONE)
        return;
    // At step 0 no request has been sent, so there is nothing a proxy could be answering.
    if (error != 0 || m_step == 0) {
        FailStep(PROXYERROR_REQUESTFAILED);
        return;
    }
    switch (m_proxyType) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A:
        OnSocks4Reply();
        break;
    case PROXY_SOCKS5:
        OnSocks5Reply();
        break;
    case PROXY_HTTP11:
        OnHttpReply();
        break;
    default:
        FailStep(PROXYERROR_REQUESTFAILED);
        break;
    }
}

// A hang-up while the logon's answer is awaited counts as a refused logon. After a step that has
// failed already, m_operation is PROXYOP_NONE and the failure is not reported twice.
void CProxySocket::OnClose(int error)
{
    CAsyncSocket::OnClose(error);
    // The proxy hung up in the middle of the handshake.
    if (m_operation != PROXYOP_NONE)
        FailStep(m_proxyType == PROXY_SOCKS5 && m_step == 2 ? PROXYERROR_AUTHFAILED : PROXYERROR_REQUESTFAILED);
}

// The operation is cleared before OnSend, so that a Send made from that handler goes through
// instead of getting EWOULDBLOCK.
void CProxySocket::Complete()
{
    ResetProxyReply();
    ClearProxyOperation();
    OnSend(0);
}

void CProxySocket::AnnounceListening(std::uint32_t address, std::uint16_t port, int nextStep)
{
    // 0 comes from the reply itself or from OnSocks5Reply, when the proxy named its address in a
    // form other than IPv4.
    if (address == 0) {
        // The proxy listens on the address we reached it at.
        sockaddr_in proxy{};
        if (!GetPeerName(&proxy)) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        address = proxy.sin_addr.s_addr;
    }
    // The step moves on and the first answer is dropped before the handler runs, so the second
    // answer is read from its first byte and a Close made in the handler is not undone here.
    m_step = nextStep;
    ResetProxyReply();
    OnProxyListening(address, port);
}

void CProxySocket::AcceptThroughProxy()
{
    ResetProxyReply();
    ClearProxyOperation();
    OnAccept(0);
}

void CProxySocket::OnSocks4Reply()
{
    if (!ReadReply(kSocks4ReplyLength, PROXYERROR_REQUESTFAILED))
        return;
    // The reply opens with a zero byte, not with the version, and 90 is the one status that grants
    // the request.
    if (m_reply[0] != 0 || m_reply[1] != kSocks4Granted) {
        FailStep(PROXYERROR_REQUESTFAILED);
        return;
    }
    if (m_operation == PROXYOP_CONNECT) {
        Complete();
        return;
    }
    if (m_step == 1) {
        // Both values are copied out because AnnounceListening empties m_reply.
        const std::uint32_t address = ReadAddress(&m_reply[4]);
        const std::uint16_t port = ReadPort(&m_reply[2]);
        AnnounceListening(address, port, 2);
        return;
    }
    AcceptThroughProxy();
}

void CProxySocket::OnSocks5Reply()
{
    if (m_step == 1) {
        if (!ReadReply(2, PROXYERROR_REQUESTFAILED))
            return;
        // Copied before the reset; the next reply has to start at index 0 again.
        const std::uint8_t version = m_reply[0];
        const std::uint8_t method = m_reply[1];
        ResetProxyReply();
        if (version != kSocks5Version || method == kMethodNoneAcceptable) {
            FailStep(PROXYERROR_AUTHREQUIRED);
        } else if (method == kMethodNone) {
            SendSocks5Request();
        } else if (method == kMethodUserPassword) {
            // A proxy may choose this method although the greeting did not offer it.
            if (!m_useCredentials) {
                FailStep(PROXYERROR_AUTHNOLOGON);
                return;
            }
            if (m_user.size() > kMaxOneByteLength || m_password.size() > kMaxOneByteLength) {
                FailStep(PROXYERROR_REQUESTFAILED);
                return;
            }
            // Version, user length, user, password length, password: "user" and "pw" give 01 04 75
            // 73 65 72 02 70 77.
            std::vector<std::uint8_t> request = {kUserPasswordVersion, static_cast<std::uint8_t>(m_user.size())};
            request.insert(request.end(), m_user.begin(), m_user.end());
            request.push_back(static_cast<std::uint8_t>(m_password.size()));
            request.insert(request.end(), m_password.begin(), m_password.end());
            if (SendAllOrFail(request))
                m_step = 2;
        } else {
            FailStep(PROXYERROR_AUTHTYPEUNKNOWN);
        }
        return;
    }
    if (m_step == 2) {
        if (!ReadReply(2, PROXYERROR_AUTHFAILED))
            return;
        // The second byte is the status, and 0 means accepted.
        const bool accepted = m_reply[1] == 0;
        ResetProxyReply();
        if (!accepted)
            FailStep(PROXYERROR_AUTHFAILED);
        else
            SendSocks5Request();
        return;
    }
    // Step 3 (the answer to the request) or 4 (a listen's second answer): the first five bytes tell the length.
    if (m_expected == 0) {
        // The shortest possible reply has 7 bytes, so reading five never runs past its end.
        if (!ReadReply(kSocks5HeadLength, PROXYERROR_REQUESTFAILED))
            return;
        if (m_reply[0] != kSocks5Version || m_reply[1] != 0) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        // Kept in a member so that later notifications skip the head: a 9-byte name makes 16, and
        // 11 bytes remain to be read below.
        m_expected = Socks5ReplyLength(m_reply);
        if (m_expected == 0) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
    }
    if (!ReadReply(m_expected, PROXYERROR_REQUESTFAILED))
        return;
    if (m_operation == PROXYOP_CONNECT) {
        Complete();
        return;
    }
    if (m_step == 3) {
        // A name or an IPv6 address does not fit the four bytes announced; 0 makes
        // AnnounceListening use the proxy's own address.
        const std::uint32_t address = m_reply[3] == kAddressIPv4 ? ReadAddress(&m_reply[4]) : 0;
        // The port is in the last two bytes whatever the address type, and m_reply now holds
        // exactly the whole reply.
        const std::uint16_t port = ReadPort(&m_reply[m_reply.size() - 2]);
        AnnounceListening(address, port, 4);
        return;
    }
    AcceptThroughProxy();
}

// The reply's length is unknown until its empty line appears, so it is taken one byte per receive;
// a larger read could swallow the first bytes of the tunnelled stream. The loop ends when no data
// is left, on failure or on completion.
void CProxySocket::OnHttpReply()
{
    static const char kPrefix[] = "HTTP/";
    for (;;) {
        char c = 0;
        const int n = CAsyncSocket::Receive(&c, 1);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n != 1) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        m_httpReply.push_back(c);
        const std::size_t length = m_httpReply.size();
        bool bad = length > kMaxHttpReply;
        // Each of the first five bytes is compared as it arrives, so an answer in another protocol
        // fails at once instead of waiting for a line end.
        if (length <= 5)
            bad = bad || c != kPrefix[length - 1];
        // The status line is complete: it needs a status code of the 2xx class after its first blank.
        if (!bad && length >= 2 && m_httpReply.compare(length - 2, 2, "\r\n") == 0 &&
            m_httpReply.find("\r\n") == length - 2) {
            // In "HTTP/1.1 200 OK" the blank is at 8 and the digit tested at 9. With nothing after
            // the blank, length is 11 and 9 >= 9 fails the line. This runs once, at the first line
            // end.
            const std::size_t blank = m_httpReply.find(' ');
            bad = blank == std::string::npos || blank + 1 >= length - 2 || m_httpReply[blank + 1] != '2';
        }
        if (bad) {
            FailStep(PROXYERROR_REQUESTFAILED);
            return;
        }
        // The status line's own CR LF may be the first half, so a reply without headers completes
        // too.
        if (length >= 4 && m_httpReply.compare(length - 4, 4, "\r\n\r\n") == 0) {
            Complete();
            return;
        }
    }
}
