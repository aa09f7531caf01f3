#include "transport/CNetSocket.h"

#include "platform/ByteOrder.h"
#include "platform/Resolver.h"
#include "platform/Socket.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"
#include "transport/DecodeMessage.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace {
// Most bytes taken from the socket per read event before the packets are cut and the loop polls again.
constexpr int kReadStepsPerEvent = 16;
// How long Start waits for the socket thread to report that it runs.
constexpr int kThreadReadyWaitMs = 5100;
// How long one send waits for the socket to take more bytes.
constexpr int kSendWaitMs = 1000;
// How long an awaited request watches for its answer, yielding the processor, before it sleeps until woken.
constexpr int kAnswerWatchUs = 200;

void SignalFd(int fd)
{
    const std::uint64_t one = 1;
    ssize_t r;
    do {
        r = write(fd, &one, sizeof one);
    } while (r < 0 && errno == EINTR);
}

void DrainFd(int fd)
{
    std::uint64_t value;
    while (read(fd, &value, sizeof value) > 0) {
    }
}

// Counts a SendRequest call as busy until it returns.
class BusyGuard
{
public:
    BusyGuard(std::mutex& lock, std::condition_variable& done, int& busy) : m_lock(lock), m_done(done), m_busy(busy)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_busy;
    }
    ~BusyGuard()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (--m_busy == 0)
            m_done.notify_all();
    }

private:
    std::mutex& m_lock;
    std::condition_variable& m_done;
    int& m_busy;
};
}  // namespace

std::uint32_t NextConnectionId()
{
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t id = ++counter;
    while (id == 0)  // 0 means closed: skip it when the counter wraps
        id = ++counter;
    return id;
}

std::string MakePeerKey(const char* host, int port)
{
    std::string key = host ? std::string(host).substr(0, 31) : std::string();
    return key + ":" + std::to_string(port);
}

bool ResolveAddress(const char* host, int port, sockaddr_in* address)
{
    if (!address || port < 0 || port > 65535)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (!host || !*host)
        a.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (!ResolveHostIPv4(host, &a.sin_addr))
        return false;
    *address = a;
    return true;
}

CNetSocket::CNetSocket(const CodecSettings& codec, int crcFlag, int chunkSize)
    : m_codec(codec), m_crcFlag(crcFlag), m_chunkSize(chunkSize)
{
    IgnoreSigpipe();
    m_quitFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CNetSocket::~CNetSocket()
{
    CloseConnection();
    if (m_quitFd >= 0)
        close(m_quitFd);
}

int CNetSocket::SetCodec(const CodecSettings& codec)
{
    m_codec = codec;
    return 1;
}

int CNetSocket::IsConnected() const
{
    return !m_linkLost.IsSet() && IsSocketConnected(m_socket.load()) ? 1 : 0;
}

void CNetSocket::LoseLink()
{
    m_linkLost.Set();
}

// ---------------------------------------------------------------------------------------------------- life cycle

int CNetSocket::Create(const char* host, int port, int connectTimeoutSec, NotifyWindow notifyWindow,
                       ThreadId notifyThread, int mode, const void* greeting, int greetingLength,
                       int firstDataWaitMs, int)
{
    Close();  // a connection still standing is ended first, never leaked
    const int fd = CreateSocket(0);
    if (fd < 0)
        return 0;
    return Start(fd, std::move(notifyWindow), notifyThread, mode, greeting, greetingLength, firstDataWaitMs, host,
                 port, connectTimeoutSec, 0);
}

int CNetSocket::Attach(int socket, NotifyWindow notifyWindow, ThreadId notifyThread, int mode,
                       const void* greeting, int greetingLength, int firstDataWaitMs, const char* host, int port,
                       int connectTimeoutSec)
{
    Close();
    return Start(socket, std::move(notifyWindow), notifyThread, mode, greeting, greetingLength, firstDataWaitMs,
                 host, port, connectTimeoutSec, 1);
}

int CNetSocket::Start(int socket, NotifyWindow notifyWindow, ThreadId notifyThread, int mode, const void* greeting,
                      int greetingLength, int firstDataWaitMs, const char* host, int port, int connectTimeoutSec,
                      int alreadyConnected)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> guard(m_closeLock);
        m_notifyWindow = std::move(notifyWindow);
        m_notifyThread = notifyThread;
        m_mode = mode;
        m_quit.Reset();
        if (m_quitFd >= 0)
            DrainFd(m_quitFd);
        m_threadReady.Reset();
        m_threadState = 0;
        m_linkLost.Reset();
        m_socket = socket;
        m_connectionId = NextConnectionId();

        ok = socket >= 0 && m_quitFd >= 0 && IsValidChunkSize(m_chunkSize) && greetingLength >= 0 &&
             ConnectToHost(host, port, connectTimeoutSec, alreadyConnected) && SetNonBlocking(socket, true) &&
             AddPeer(host, port);
        // Each packet goes out as it is written: with Nagle's algorithm the second packet of a message would wait
        // for the peer to acknowledge the first, which it delays by some 40 ms. A socket that refuses the option
        // (not TCP) still works.
        if (ok)
            SetNoDelay(socket);
        if (ok && mode == 0)
            ok = SendRaw(greeting, static_cast<std::uint32_t>(greetingLength));
        if (ok) {
            try {
                m_thread = std::thread([this] { SocketThreadMain(); });
            } catch (const std::system_error&) {
                ok = false;
            }
        }
        ok = ok && WaitThreadReady();
    }
    if (ok && mode == 1)
        ok = WaitForPeer(firstDataWaitMs, host, port);
    if (!ok) {
        Close();
        return 0;
    }
    return 1;
}

void CNetSocket::Close()
{
    CloseConnection();
}

void CNetSocket::CloseConnection()
{
    // Wake everything first, before waiting for the lock: the poll loop, a connect under way, every send waiting
    // for the socket, every request waiting for its response.
    m_quit.Set();
    if (m_quitFd >= 0)
        SignalFd(m_quitFd);
    std::lock_guard<std::mutex> guard(m_closeLock);
    m_quit.Set();
    if (m_quitFd >= 0)
        SignalFd(m_quitFd);
    CNetSocket::DisableAllPeers();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    // Requests in flight end at once (their waits include the quit signal); only then go the socket and peers.
    {
        std::unique_lock<std::mutex> busy(m_busyLock);
        m_busyDone.wait(busy, [this] { return m_busy == 0; });
    }
    int fd = m_socket.exchange(kInvalidSocket);
    CloseSocket(fd);
    m_connectionId = 0;
    m_bytesReceived = 0;
    m_readEvents = 0;
    CNetSocket::FreeAllPeers();
    m_threadState = 0;
}

int CNetSocket::CreateSocket(int)
{
    return CreateTcpSocket();
}

int CNetSocket::ConnectToHost(const char* host, int port, int timeoutSec, int alreadyConnected)
{
    if (alreadyConnected)
        return 1;
    sockaddr_in address{};
    if (!ResolveAddress(host, port, &address))
        return 0;
    const int timeoutMs = timeoutSec < 0 ? -1 : timeoutSec * 1000;
    return ConnectWithTimeout(m_socket.load(), address, timeoutMs, m_quitFd) == 0 ? 1 : 0;
}

int CNetSocket::WaitThreadReady()
{
    return WaitAny({&m_quit, &m_threadReady}, kThreadReadyWaitMs) == 1 && m_threadState.load() == 1 ? 1 : 0;
}

int CNetSocket::SocketThreadMain()
{
    const int fd = m_socket.load();
    if (fd < 0 || !SetNonBlocking(fd, true)) {
        m_threadState = -1;
        m_threadReady.Set();
        return 0;
    }
    m_threadState = 1;
    m_threadReady.Set();
    bool watching = true;  // false once the stream ended or failed: only the quit signal is awaited then
    for (;;) {
        pollfd fds[2] = {{m_quitFd, POLLIN, 0}, {fd, POLLIN, 0}};
        const int r = poll(fds, watching ? 2 : 1, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            LoseLink();
            NotifyError();
            break;
        }
        if (fds[0].revents)
            break;
        if (!watching || !fds[1].revents)
            continue;
        bool endOfStream = false;
        bool socketError = false;
        const int ok = OnReadable(&endOfStream, &socketError);
        // What came before the end was cut and delivered (a response completed) before the link is given up.
        if (endOfStream || socketError)
            LoseLink();
        if (!ok || socketError)
            NotifyError();
        if (endOfStream && !socketError)
            NotifyClosed();  // after every byte received before the end was cut and delivered
        if (endOfStream || socketError)
            watching = false;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------- peers

void CNetSocket::DisableAllPeers()
{
    std::lock_guard<std::mutex> guard(m_peerLock);
    for (auto& entry : m_peers)
        ++entry.second->disabled;
}

void CNetSocket::FreeAllPeers()
{
    std::lock_guard<std::mutex> guard(m_peerLock);
    for (auto& entry : m_peers) {
        std::lock_guard<std::mutex> last(entry.second->lastResponseLock);
        FreeMessageData(&entry.second->lastResponse);
        entry.second->lastResponseId = 0;
    }
    // A request still holding a record keeps it alive until it lets go.
    m_peers.clear();
}

int CNetSocket::AddPeer(const char* host, int port)
{
    SetPeer(host, port, std::make_shared<PeerRecord>());
    return 1;
}

std::shared_ptr<PeerRecord> CNetSocket::FindPeer(const char* host, int port, std::string* key)
{
    const std::string k = MakePeerKey(host, port);
    if (key)
        *key = k;
    std::lock_guard<std::mutex> guard(m_peerLock);
    auto it = m_peers.find(k);
    return it == m_peers.end() ? nullptr : it->second;
}

std::shared_ptr<PeerRecord> CNetSocket::GetFirstPeer(std::string* key)
{
    std::lock_guard<std::mutex> guard(m_peerLock);
    if (m_peers.empty())
        return nullptr;
    if (key)
        *key = m_peers.begin()->first;
    return m_peers.begin()->second;
}

void CNetSocket::SetPeer(const char* host, int port, std::shared_ptr<PeerRecord> record)
{
    std::lock_guard<std::mutex> guard(m_peerLock);
    m_peers[MakePeerKey(host, port)] = std::move(record);
}

std::shared_ptr<PeerRecord> CNetSocket::PeerFor(const char* host, int port)
{
    std::shared_ptr<PeerRecord> peer = FindPeer(host, port, nullptr);
    return peer ? peer : GetFirstPeer(nullptr);
}

// ---------------------------------------------------------------------------------------------------- receiving

int CNetSocket::RecvBytes(int socket, std::uint8_t* buffer, std::uint32_t size)
{
    return static_cast<int>(RecvBytesFrom(socket, buffer, size));
}

int CNetSocket::OnRawData(PeerRecord&, const std::uint8_t*, std::uint32_t)
{
    return 0;
}

int CNetSocket::OnReadable(bool* endOfStream, bool* socketError)
{
    const std::uint32_t readEvent = ++m_readEvents;
    std::shared_ptr<PeerRecord> peer = GetFirstPeer(nullptr);
    const int fd = m_socket.load();
    std::uint8_t buffer[4096];
    const auto step = static_cast<std::uint32_t>(std::min<int>(GetRecvChunkSize(), sizeof buffer));
    std::uint32_t total = 0;
    for (int i = 0; i < kReadStepsPerEvent; ++i) {
        const int n = RecvBytes(fd, buffer, step);
        if (n > 0) {
            total += static_cast<std::uint32_t>(n);
            // Bytes of a stream that can no longer be cut are dropped.
            if (peer && !peer->framingLost && !OnRawData(*peer, buffer, static_cast<std::uint32_t>(n)))
                peer->input.Append(buffer, static_cast<std::uint32_t>(n));
            continue;
        }
        if (n == 0)
            *endOfStream = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            *socketError = true;
        break;
    }
    m_bytesReceived += total;
    if (!peer)
        return 1;
    if (readEvent == 1 && total > 0 && ConsumeHandshake(*peer)) {
        peer->input.Clear();
        return 1;
    }
    return CutPackets(*peer);
}

int CNetSocket::CutPackets(PeerRecord& peer)
{
    if (peer.framingLost) {
        peer.input.Clear();  // already reported
        return 1;
    }
    const std::uint32_t maxLength = static_cast<std::uint32_t>(m_chunkSize) + kPacketOverhead;
    std::uint32_t offset = 0;
    int result = 1;
    while (peer.input.GetSize() - offset > 4) {
        const std::uint8_t* packet = peer.input.GetAt(offset);
        const std::uint32_t length = LoadLe32(packet);
        if (length < kPacketOverhead + 1 || length > maxLength) {
            // The stream cannot be cut any more: report it once, take no more bytes and give the link up, since
            // no reply can be read from it.
            peer.framingLost = true;
            peer.input.Clear();
            LoseLink();
            return 0;
        }
        if (peer.input.GetSize() - offset < length + 4)
            break;
        // A packet that fails is consumed whole (its length was sound) and cutting goes on: what follows it in
        // this read must not wait for bytes that may never come.
        if (!ValidatePacket(packet, length, peer) || !OnPacket(packet, length, peer))
            result = 0;
        offset += length + 4;
    }
    if (offset)
        peer.input.Discard(offset);
    return result;
}

int CNetSocket::ValidatePacket(const std::uint8_t* packet, std::uint32_t length, PeerRecord&)
{
    if (length < kPacketOverhead + 1 || length > static_cast<std::uint32_t>(m_chunkSize) + kPacketOverhead)
        return 0;
    // The chunk length word must agree with the packet's length; no sender writes another.
    if (LoadLe32(packet + 4 + kPacketHeaderBytes) != length - kPacketOverhead)
        return 0;
    const PacketHeader header = ReadPacketHeader(packet + 4);
    if (header.crcFlag == 0)
        return 1;
    return ComputePacketCrc(packet, length + 4) == header.crc ? 1 : 0;
}

int CNetSocket::AppendFragment(CDataBuffer& buffer, const std::uint8_t* packet, const PacketHeader& header)
{
    if (header.fragment == 1) {
        buffer.Clear();
        std::uint8_t context[sizeof(MsgContext)] = {};
        StoreLe32(context, static_cast<std::uint32_t>(m_socket.load()));
        StoreLe32(context + 4, header.messageId);
        StoreLe32(context + 8, header.responseWanted);
        StoreLe32(context + 12, GetConnectionId());
        buffer.Append(context, sizeof context);
    }
    const std::uint32_t n = LoadLe32(packet + 4 + kPacketHeaderBytes);
    // Grow geometrically: a message of many fragments must not be copied once per fragment.
    const std::uint32_t need = buffer.GetSize() + 4 + n;
    if (need > buffer.GetCapacity()) {
        const std::uint32_t doubled = buffer.GetCapacity() > kMaxMessageBytes ? need : buffer.GetCapacity() * 2;
        buffer.Reserve(need > doubled ? need : doubled);
    }
    std::uint8_t word[4];
    StoreLe32(word, n);
    return buffer.Append(word, 4) == 4 && buffer.Append(packet + kPacketPrefixBytes, n) == n ? 1 : 0;
}

int CNetSocket::OnPacket(const std::uint8_t* packet, std::uint32_t length, PeerRecord& peer)
{
    const PacketHeader header = ReadPacketHeader(packet + 4);
    if (header.kind != PACKET_MESSAGE && header.kind != PACKET_RESPONSE)
        return 0;
    if (static_cast<std::int32_t>(header.messageId) <= 0 || static_cast<std::int32_t>(header.fragment) <= 0)
        return 0;
    const std::uint32_t n = length - kPacketOverhead;

    if (header.kind == PACKET_MESSAGE) {
        auto reset = [&peer] {
            peer.assemblingId = 0;
            peer.lastFragment = 0;
            peer.messageBuffer.Clear();
        };
        if (header.fragment == 1) {
            // A first fragment starts a message; a partial one still under way is dropped.
            peer.assemblingId = header.messageId;
            peer.lastFragment = 1;
        } else if (peer.assemblingId == 0) {
            return 1;  // a later fragment of a message whose start we never saw
        } else if (header.messageId != peer.assemblingId || header.fragment != peer.lastFragment + 1) {
            reset();
            return 1;
        } else {
            peer.lastFragment = header.fragment;
        }
        if (header.fragment != 1 && !FitsReassembly(std::uint64_t{peer.messageBuffer.GetSize()} + 4 + n)) {
            reset();
            return 0;
        }
        AppendFragment(peer.messageBuffer, packet, header);
        if (!header.lastFragment)
            return 1;
        const int delivered = DeliverMessage(peer.messageBuffer.GetAt(0), peer.messageBuffer.GetSize(), peer);
        reset();
        return delivered < 0 ? 0 : 1;
    }

    std::lock_guard<std::mutex> guard(peer.responseLock);
    const std::uint32_t expected = peer.expectedResponse;
    auto clearExpectation = [&peer] {
        peer.expectedResponse = 0;
        peer.responseFragments = 0;
        peer.responseBuffer.Clear();
    };
    if (expected == 0)
        return 0;
    if (header.messageId < expected)
        return 1;  // a late response to an earlier request
    if (header.messageId > expected) {
        clearExpectation();
        return 0;
    }
    if (header.fragment < peer.responseFragments + 1)
        return 1;  // a repeat
    if (header.fragment > peer.responseFragments + 1 ||
        !FitsReassembly(std::uint64_t{peer.responseBuffer.GetSize()} + 4 + n)) {
        clearExpectation();
        return 0;
    }
    ++peer.responseFragments;
    AppendFragment(peer.responseBuffer, packet, header);
    if (!header.lastFragment)
        return 1;
    return CompleteResponse(peer.responseBuffer.GetAt(0), peer.responseBuffer.GetSize(), peer) < 0 ? 0 : 1;
}

int CNetSocket::DeliverMessage(const std::uint8_t* bytes, std::uint32_t length, PeerRecord&)
{
    auto post = std::make_unique<NetMessagePost>();
    bool overLimit = false;
    if (!DecodeMessage(bytes, length, &post->context, &post->message, m_codec, m_chunkSize, &overLimit))
        return overLimit ? -1 : 0;
    PostToTarget(std::move(post));  // a message nobody takes is freed here
    return 1;
}

int CNetSocket::CompleteResponse(const std::uint8_t* bytes, std::uint32_t length, PeerRecord& peer)
{
    MsgContext context;
    NetMessage message;
    bool overLimit = false;
    if (!DecodeMessage(bytes, length, &context, &message, m_codec, m_chunkSize, &overLimit)) {
        // The request keeps waiting until its time-out; later fragments of this id count as repeats. A response
        // too large to take fails the connection and, like every response that does, clears the expectation.
        peer.responseBuffer.Clear();
        if (overLimit) {
            peer.expectedResponse = 0;
            peer.responseFragments = 0;
            return -1;
        }
        return 0;
    }
    {
        std::lock_guard<std::mutex> last(peer.lastResponseLock);
        peer.lastResponse = std::move(message);
        peer.lastResponseId = peer.expectedResponse;
    }
    peer.expectedResponse = 0;
    peer.responseFragments = 0;
    peer.responseBuffer.Clear();
    peer.event.Set();  // under the response lock: a newer request cannot slip in between
    return 1;
}

bool CNetSocket::PostToTarget(std::unique_ptr<NetMessagePost> post)
{
    ThreadMessage message;
    message.message = WM_NETMESSAGE;
    message.data = std::move(post);
    if (m_notifyWindow)
        return m_notifyWindow(message);
    if (m_notifyThread)
        return PostThreadMessage(m_notifyThread, message);
    return false;
}

void CNetSocket::PostEvent(std::uint32_t code)
{
    if (!m_notifyWindow && !m_notifyThread)
        return;
    auto post = std::make_unique<NetMessagePost>();
    post->context.socket = m_socket.load();
    post->context.connectionId = GetConnectionId();
    post->message.SetCode(code);
    PostToTarget(std::move(post));
}

int CNetSocket::NotifyError()
{
    PostEvent(NET_EVENT_ERROR);
    return 1;
}

int CNetSocket::NotifyClosed()
{
    PostEvent(NET_EVENT_CLOSED);
    return 1;
}

int CNetSocket::WaitForPeer(int waitMs, const char* host, int port)
{
    std::shared_ptr<PeerRecord> peer = FindPeer(host, port, nullptr);
    if (!peer || WaitAny({&m_quit, &peer->event}, waitMs) != 1)
        return 0;
    peer->event.Reset();
    return 1;
}

int CNetSocket::ConsumeHandshake(PeerRecord& peer)
{
    if (m_mode != 1)
        return 0;
    peer.event.Set();
    return 1;
}

// ---------------------------------------------------------------------------------------------------- sending

int CNetSocket::SendBytes(int socket, const std::uint8_t* bytes, std::uint32_t length)
{
    return static_cast<int>(SendNoSignal(socket, bytes, length));
}

std::uint32_t CNetSocket::SendAll(const std::uint8_t* bytes, std::uint32_t length)
{
    const int fd = m_socket.load();
    std::uint32_t total = 0;
    while (total < length) {
        const int n = SendBytes(fd, bytes + total, length - total);
        if (n > 0) {
            total += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitWritable(fd, m_quitFd, kSendWaitMs) == SocketWait::Ready)
            continue;
        break;  // an error, Close, or a socket that took nothing for a second
    }
    return total;
}

int CNetSocket::SendRaw(const void* data, std::uint32_t n)
{
    CDataBuffer buffer;
    std::uint8_t word[4];
    StoreLe32(word, n);
    buffer.Append(word, 4);
    if (n && (!data || buffer.Append(data, n) != n))
        return 0;
    return SendAll(buffer.GetAt(0), buffer.GetSize()) == n + 4 ? 1 : 0;
}

void CNetSocket::MarkBroken(PeerRecord& peer)
{
    if (!peer.broken.exchange(true)) {
        LoseLink();
        NotifyError();
    }
}

int CNetSocket::SendPacket(PeerRecord& peer, const std::uint8_t* chunk, std::uint32_t n, const PacketHeader& header,
                           int crcRequest)
{
    if (m_socket.load() < 0 || !IsConnected())
        return 0;
    CDataBuffer packet;
    if (!BuildPacket(header, chunk, n, crcRequest == 1 || m_crcFlag != 0, packet))
        return 0;
    const std::uint32_t sent = SendAll(packet.GetAt(0), packet.GetSize());
    if (sent == packet.GetSize())
        return 1;
    // Part of a packet is on the wire: whatever follows would be cut wrongly by the peer.
    if (sent > 0)
        MarkBroken(peer);
    return 0;
}

int CNetSocket::SplitMessage(CDataBuffer& input, CDataBuffer& output, int chunkSize)
{
    return SplitChunks(input, output, chunkSize);
}

int CNetSocket::JoinMessage(CDataBuffer& input, CDataBuffer& output, int limit)
{
    return JoinChunks(input, output, limit);
}

void CNetSocket::SetExpectedResponse(std::uint32_t id, PeerRecord& peer)
{
    std::lock_guard<std::mutex> guard(peer.responseLock);
    peer.responseBuffer.Clear();
    peer.expectedResponse = id;
    peer.responseFragments = 0;
    // Under the same lock as the completion: a response to an older request can no longer wake the new one.
    peer.event.Reset();
    std::lock_guard<std::mutex> last(peer.lastResponseLock);
    if (peer.lastResponseId != id) {
        FreeMessageData(&peer.lastResponse);
        peer.lastResponseId = 0;
    }
}

void CNetSocket::GetExpectedResponse(PeerRecord& peer, std::uint32_t* id, std::uint32_t* count)
{
    std::lock_guard<std::mutex> guard(peer.responseLock);
    if (id)
        *id = peer.expectedResponse;
    if (count)
        *count = peer.responseFragments;
}

int CNetSocket::SendFragments(CDataBuffer& pieces, std::uint32_t responseWanted, int crcRequest, const char* host,
                              int port, std::uint32_t* messageId)
{
    std::shared_ptr<PeerRecord> peer = PeerFor(host, port);
    if (!peer || peer->disabled.load() > 0 || peer->broken.load())
        return 0;
    if (m_socket.load() < 0 || !IsConnected())
        return 0;
    PacketHeader header;
    header.kind = PACKET_MESSAGE;
    header.responseWanted = responseWanted;
    std::lock_guard<std::mutex> sending(m_sendLock);
    header.messageId = ++peer->messageCounter;
    if (messageId)
        *messageId = header.messageId;
    // Expect the response before any packet leaves, so that a quick one is taken.
    if (responseWanted)
        SetExpectedResponse(header.messageId, *peer);
    std::uint32_t remaining = pieces.GetSize();
    std::uint32_t offset = 0;
    while (remaining > 4) {
        const std::uint32_t n = LoadLe32(pieces.GetAt(offset));
        if (n == 0 || n > remaining - 4 || n > static_cast<std::uint32_t>(m_chunkSize))
            return 0;
        header.sequence = ++peer->sequenceCounter;
        remaining -= n + 4;
        header.lastFragment = remaining <= 4 ? 1 : 0;
        ++header.fragment;
        if (!SendPacket(*peer, pieces.GetAt(offset + 4), n, header, crcRequest))
            return 0;
        offset += n + 4;
    }
    return 1;
}

int CNetSocket::SendRequest(const MsgContext* context, const NetMessage* request, NetMessage* response,
                            int* timedOut, int timeoutMs, std::uint32_t encryptionFlags,
                            std::uint32_t compressionFlags, int crcRequest, const char* host, int port)
{
    BusyGuard busy(m_busyLock, m_busyDone, m_busy);
    if (timedOut)
        *timedOut = 0;
    if (!context || !request)
        return 0;
    std::shared_ptr<PeerRecord> peer = PeerFor(host, port);
    if (!peer || peer->disabled.load() > 0)
        return 0;

    CDataBuffer bytes;
    // Nothing goes out that the receiver would refuse: a byte form it would not inflate to, or a message it would
    // not reassemble.
    if (!AppendMessageBytes(*request, bytes) || bytes.GetSize() > kMaxMessageBytes)
        return 0;
    CodecSettings settings = m_codec;
    if (encryptionFlags)
        settings.encryptionFlags = encryptionFlags;
    if (compressionFlags)
        settings.compressionFlags = compressionFlags;
    CPacketCodec codec(settings);
    if (!codec.ApplyCodec(bytes, CODEC_ENCODE))
        return 0;
    CDataBuffer pieces;
    if (SplitMessage(bytes, pieces, m_chunkSize) <= 0 || !FitsReassembly(sizeof(MsgContext) + pieces.GetSize()))
        return 0;
    const std::uint32_t wanted = context->responseWanted ? 1 : 0;
    std::uint32_t id = 0;
    if (!SendFragments(pieces, wanted, crcRequest, host, port, &id))
        return 0;
    if (!wanted)
        return 1;

    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    // A near server answers within tens of microseconds: watch for the answer for a moment before sleeping, so
    // that it is taken without waiting for this thread to be woken and scheduled again.
    const Clock::time_point watchEnd = Clock::now() + std::chrono::microseconds(kAnswerWatchUs);
    while (Clock::now() < watchEnd && !peer->event.IsSet() && !m_linkLost.IsSet() && !m_quit.IsSet())
        std::this_thread::yield();
    for (;;) {
        int left = -1;
        if (!forever) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms > 0 ? static_cast<int>(ms) : 0;
        }
        // A response that came before the link was lost is taken: it was stored before the loss was signalled.
        const int woken = WaitAny({&m_quit, &peer->event, &m_linkLost}, left);
        if (woken != 1 && woken != 2) {
            if (timedOut)
                *timedOut = 1;
            return 0;
        }
        {
            std::lock_guard<std::mutex> last(peer->lastResponseLock);
            if (peer->lastResponseId == id) {
                if (response)
                    CopyNetMessage(response, peer->lastResponse);
                FreeMessageData(&peer->lastResponse);
                peer->lastResponseId = 0;
                return 1;
            }
        }
        if (woken == 2)
            return 0; // the peer closed or the link failed: no answer can come, as when the send fails
        // The event was not ours (the locking above rules it out, but a foreign answer is never handed over).
        std::lock_guard<std::mutex> guard(peer->responseLock);
        if (peer->expectedResponse != id) {
            if (timedOut)
                *timedOut = 1;  // the expectation was dropped (a gap or a newer id): no answer can come
            return 0;
        }
        peer->event.Reset();
    }
}
