// Round trip of an awaited request through CNetSocket to a minimal C++ echo peer on loopback, beside a raw TCP
// ping-pong of the same packet bytes, written packet by packet as the socket writes them, in the same run (5000
// bytes of data take two packets); and the codec's encode and decode throughput.
#include "platform/ByteOrder.h"
#include "platform/Socket.h"
#include "transport/CDataBuffer.h"
#include "transport/CNetSocket.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"
#include "transport/DecodeMessage.h"
#include "transport/PacketHeader.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kGreeting[] = "Hello! Play Gateway.";

bool ReadExact(int fd, std::uint8_t* out, std::size_t n)
{
    for (std::size_t got = 0; got < n;) {
        const ssize_t r = RecvBytesFrom(fd, out + got, n - got);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t n)
{
    for (std::size_t sent = 0; sent < n;) {
        const ssize_t r = SendNoSignal(fd, bytes + sent, n - sent);
        if (r <= 0)
            return false;
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

void NoDelay(int fd)
{
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// One connection of the echo peer: with `packets`, reads the greeting and then answers every packet with the
// same chunk as a response of the same id; without, sends every packet's bytes back unchanged. Either way it
// answers once a message's last packet came, as a server does, in one write.
void Echo(int listener, bool packets)
{
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0)
        return;
    NoDelay(fd);
    std::vector<std::uint8_t> buffer(4 + 4056);
    if (packets) {
        std::uint8_t word[4];
        if (!ReadExact(fd, word, 4) || !ReadExact(fd, buffer.data(), LoadLe32(word)))
            return CloseSocket(fd);
    }
    std::vector<std::uint8_t> answer;
    for (;;) {
        if (!ReadExact(fd, buffer.data(), 4))
            break;
        const std::uint32_t length = LoadLe32(buffer.data());
        if (length > 4056 || !ReadExact(fd, buffer.data() + 4, length))
            break;
        const bool last = LoadLe32(buffer.data() + 36) != 0;
        if (packets) {
            StoreLe32(buffer.data() + 4, PACKET_RESPONSE);
            StoreLe32(buffer.data() + 44, 0);
            StoreLe32(buffer.data() + 16, ComputePacketCrc(buffer.data(), length + 4));
        }
        answer.insert(answer.end(), buffer.begin(), buffer.begin() + length + 4);
        if (!last)
            continue;
        if (!WriteAll(fd, answer.data(), answer.size()))
            break;
        answer.clear();
    }
    CloseSocket(fd);
}

// The awaited request of both round-trip measurements: `size` bytes of data.
NetMessage RequestOf(std::int64_t size)
{
    NetMessage request;
    request.SetCode(201001);
    const std::string data(static_cast<std::size_t>(size), 'r');
    request.SetData(data.data(), static_cast<std::int32_t>(data.size()));
    return request;
}

void BM_NetSocketAwaitedRequest(benchmark::State& state)
{
    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port);
    std::thread peer(Echo, listener, true);
    CNetSocket s({}, 1, 4000);
    s.SetCodec({kKey, 128, CODEC_AES, 0});
    if (!s.Create("127.0.0.1", port, 10, {}, 0, 0, kGreeting, sizeof kGreeting, 1000, 0)) {
        state.SkipWithError("no connection");
    }
    const NetMessage request = RequestOf(state.range(0));
    MsgContext context;
    context.responseWanted = 1;
    for (auto _ : state) {
        NetMessage response;
        int timedOut = 0;
        if (!s.SendRequest(&context, &request, &response, &timedOut, 5000, 0, 0, 1, "", 0)) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(response.length);
    }
    s.Close();
    peer.join();
    CloseSocket(listener);
}
BENCHMARK(BM_NetSocketAwaitedRequest)->Arg(16)->Arg(1000)->Arg(5000)->UseRealTime();

void BM_RawTcpPingPongSameBytes(benchmark::State& state)
{
    // The packets the awaited request puts on the wire, sent one write each and read back over a plain socket.
    const NetMessage request = RequestOf(state.range(0));
    CDataBuffer encoded, pieces;
    AppendMessageBytes(request, encoded);
    CPacketCodec codec({kKey, 128, CODEC_AES, 0});
    codec.ApplyCodec(encoded, CODEC_ENCODE);
    const int count = SplitChunks(encoded, pieces, 4000);
    std::vector<std::vector<std::uint8_t>> packets;
    PacketHeader h;
    h.kind = PACKET_MESSAGE;
    h.messageId = h.responseWanted = 1;
    for (std::uint32_t offset = 0; h.fragment < static_cast<std::uint32_t>(count);) {
        const std::uint32_t n = LoadLe32(pieces.GetAt(offset));
        h.sequence = ++h.fragment;
        h.lastFragment = h.fragment == static_cast<std::uint32_t>(count) ? 1 : 0;
        CDataBuffer packet;
        BuildPacket(h, pieces.GetAt(offset + 4), n, true, packet);
        packets.emplace_back(packet.GetAt(0), packet.GetAt(0) + packet.GetSize());
        offset += n + 4;
    }
    std::size_t total = 0;
    for (const auto& p : packets)
        total += p.size();

    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port);
    std::thread peer(Echo, listener, false);
    int fd = CreateTcpSocket();
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", port, &a);
    ConnectWithTimeout(fd, a, 2000);
    SetNonBlocking(fd, false);
    NoDelay(fd);
    std::vector<std::uint8_t> back(total);
    for (auto _ : state) {
        bool ok = true;
        for (const auto& p : packets)
            ok = ok && WriteAll(fd, p.data(), p.size());
        if (!ok || !ReadExact(fd, back.data(), back.size())) {
            state.SkipWithError("ping-pong failed");
            break;
        }
    }
    CloseSocket(fd);
    peer.join();
    CloseSocket(listener);
}
BENCHMARK(BM_RawTcpPingPongSameBytes)->Arg(16)->Arg(1000)->Arg(5000)->UseRealTime();

NetMessage MessageOf(std::int64_t size)
{
    NetMessage m;
    m.SetCode(300001);
    std::string data(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + (i >> 7));
    m.SetData(data.data(), static_cast<std::int32_t>(size));
    return m;
}

// What the sender does to a message before it cuts packets: its bytes, coded with AES (and zlib when asked), in
// chunks of 4000.
void EncodeToPieces(const NetMessage& m, CDataBuffer& pieces, std::uint32_t compression = 0)
{
    CDataBuffer bytes;
    AppendMessageBytes(m, bytes);
    CPacketCodec codec({kKey, 128, CODEC_AES, compression});
    codec.ApplyCodec(bytes, CODEC_ENCODE);
    SplitChunks(bytes, pieces, 4000);
}

void BM_CodecEncode(benchmark::State& state)
{
    const NetMessage m = MessageOf(state.range(0));
    for (auto _ : state) {
        CDataBuffer pieces;
        EncodeToPieces(m, pieces);
        benchmark::DoNotOptimize(pieces.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CodecEncode)->Arg(100)->Arg(4096)->Arg(65536)->Arg(4 << 20);

void BM_CodecDecode(benchmark::State& state)
{
    const NetMessage m = MessageOf(state.range(0));
    CDataBuffer pieces;
    EncodeToPieces(m, pieces);
    std::vector<std::uint8_t> buffer(24, 0);
    buffer.insert(buffer.end(), pieces.GetAt(0), pieces.GetAt(0) + pieces.GetSize());
    for (auto _ : state) {
        MsgContext context;
        NetMessage out;
        DecodeMessage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &context, &out,
                      {kKey, 128, CODEC_AES, 0}, 4000);
        benchmark::DoNotOptimize(out.length);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CodecDecode)->Arg(100)->Arg(4096)->Arg(65536)->Arg(4 << 20);

// Both ends of one message: the sender's encoding into pieces, the receiver's reassembly buffer (context and
// pieces, as the packets fill it) and its decoding. Bytes per second count the message's data once.
void CodecRoundTrip(benchmark::State& state, std::uint32_t compression)
{
    const NetMessage m = MessageOf(state.range(0));
    for (auto _ : state) {
        CDataBuffer pieces;
        EncodeToPieces(m, pieces, compression);
        CDataBuffer reassembled;
        const std::uint8_t context[24] = {};
        reassembled.Append(context, sizeof context);
        reassembled.Append(pieces.GetAt(0), pieces.GetSize());
        MsgContext c;
        NetMessage out;
        DecodeMessage(reassembled.GetAt(0), reassembled.GetSize(), &c, &out, {kKey, 128, CODEC_AES, 0}, 4000);
        benchmark::DoNotOptimize(out.length);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CodecEncodeDecode(benchmark::State& state)
{
    CodecRoundTrip(state, 0);
}
BENCHMARK(BM_CodecEncodeDecode)->Arg(4096)->Arg(65536);

// The same with the compression layer on (zlib's default level, which the wire bytes are pinned to).
void BM_CodecEncodeDecodeZlib(benchmark::State& state)
{
    CodecRoundTrip(state, CODEC_ZLIB);
}
BENCHMARK(BM_CodecEncodeDecodeZlib)->Arg(65536);
}  // namespace
