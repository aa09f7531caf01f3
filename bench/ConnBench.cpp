// Round-trip of one awaited request through the whole client stack (CallServer: codec, packets with CRC, the
// socket thread completing the response) to the Python test game server and to a minimal C++ peer, beside a
// plain TCP ping-pong on loopback, so the cost of each layer shows in one run.
#include "PeerProcess.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/RequestIds.h"
#include "platform/Resolver.h"
#include "transport/CDataBuffer.h"
#include "transport/CPacketCodec.h"
#include "transport/NetMessage.h"
#include "transport/PacketHeader.h"

#include "BuildKeys.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

bool ReadExact(int fd, void* out, std::size_t n)
{
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

// A listening socket on 127.0.0.1 and a thread that serves one connection with `serve`.
class LoopbackPeer
{
public:
    template <typename Serve> explicit LoopbackPeer(Serve serve)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 1);
        socklen_t len = sizeof a;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, serve] {
            const int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            serve(fd);
            close(fd);
        });
    }
    ~LoopbackPeer()
    {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The C++ peer: reads the greeting, then answers every packet that wants a response with one precomputed
// encoded reply (code 10, no data) under the request's message id.
void ServeGame(int fd)
{
    std::uint8_t greeting[25];
    if (!ReadExact(fd, greeting, sizeof greeting))
        return;
    NetMessage reply;
    reply.SetCode(REPLY_OK);
    CDataBuffer encoded;
    AppendMessageBytes(reply, encoded);
    CPacketCodec codec({buildkeys::kNetworkKey, 128, CODEC_AES, 0});
    codec.ApplyCodec(encoded, CODEC_ENCODE);
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> packet;
    for (;;) {
        std::uint32_t length = 0;
        if (!ReadExact(fd, &length, 4) || length < kPacketOverhead || length > 4000 + kPacketOverhead)
            return;
        packet.resize(length);
        if (!ReadExact(fd, packet.data(), length))
            return;
        const PacketHeader request = ReadPacketHeader(packet.data());
        if (!request.responseWanted || !request.lastFragment)
            continue;
        PacketHeader header;
        header.kind = PACKET_RESPONSE;
        header.sequence = ++sequence;
        header.messageId = request.messageId;
        header.fragment = 1;
        header.lastFragment = 1;
        CDataBuffer out;
        BuildPacket(header, encoded.GetAt(0), encoded.GetSize(), true, out);
        if (!WriteAll(fd, out.GetAt(0), out.GetSize()))
            return;
    }
}

void ServeEcho(int fd)
{
    char byte[64];
    for (;;) {
        if (!ReadExact(fd, byte, sizeof byte) || !WriteAll(fd, byte, sizeof byte))
            return;
    }
}

// Connects a CGameConnection to the server on `port` and times awaited requests on it, each with `bodyLength`
// bytes of body (5000 take two packets).
void RoundTrips(benchmark::State& state, int port, int bodyLength = 0)
{
    CGameApp app("qnbe", 31310, 6, 1);
    CGameConnection connection{app};
    connection.InitCodec();
    ThreadQueue queue;
    connection.SetNotifyThread(queue.GetId());
    int proxyFailed = 0;
    if (!connection.Connect("", "127.0.0.1", port, &proxyFailed)) {
        state.SkipWithError("connect");
        return;
    }
    std::string text;
    const std::vector<std::uint8_t> body(static_cast<std::size_t>(bodyLength), 0x42);
    for (auto _ : state) {
        int length = bodyLength, code = 0;
        std::unique_ptr<std::uint8_t[]> data;
        if (!connection.CallServer(text, REQ_GET_TABLE_DATA, length, body.data(), code, data, 1) || code != REPLY_OK) {
            state.SkipWithError("no reply");
            break;
        }
    }
    connection.Disconnect();
}

void BM_RawTcpRoundTrip(benchmark::State& state)
{
    LoopbackPeer peer(ServeEcho);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(peer.Port()));
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("connect");
        close(fd);
        return;
    }
    char buffer[64] = {};
    for (auto _ : state) {
        if (!WriteAll(fd, buffer, sizeof buffer) || !ReadExact(fd, buffer, sizeof buffer)) {
            state.SkipWithError("echo");
            break;
        }
    }
    close(fd);
}
BENCHMARK(BM_RawTcpRoundTrip)->UseRealTime();

void BM_CallServerCppPeer(benchmark::State& state)
{
    SetResolverHook(ResolveLoopbackOnly);
    LoopbackPeer peer(ServeGame);
    RoundTrips(state, peer.Port());
}
BENCHMARK(BM_CallServerCppPeer)->UseRealTime();

void BM_CallServerPythonServer(benchmark::State& state)
{
    SetResolverHook(ResolveLoopbackOnly);
    PeerProcess server;
    if (!server.Start("tests/peer/gameserver.py", "{}", {"--module", "catalogue"}, 300)) {
        state.SkipWithError("the Python game server does not start");
        return;
    }
    RoundTrips(state, server.Port());
}
BENCHMARK(BM_CallServerPythonServer)->UseRealTime();

// A request of two packets to the Python server, which answers at once with TCP_NODELAY as a server should: the
// client's second packet must not wait for the acknowledgement of its first.
void BM_CallServerPythonServerTwoPackets(benchmark::State& state)
{
    SetResolverHook(ResolveLoopbackOnly);
    PeerProcess server;
    if (!server.Start("tests/peer/gameserver.py", "{}", {}, 300)) {
        state.SkipWithError("the Python game server does not start");
        return;
    }
    RoundTrips(state, server.Port(), 5000);
}
BENCHMARK(BM_CallServerPythonServerTwoPackets)->UseRealTime();

} // namespace
