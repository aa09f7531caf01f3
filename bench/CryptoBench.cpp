// Throughput of the packet checksum (beside zlib's and per packet) and the message cipher on a small message, a
// full packet chunk and 1 MiB.
#include "transport/CAesCipher.h"
#include "transport/CDataBuffer.h"
#include "transport/Crc32.h"
#include "transport/PacketHeader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> Data(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 0x12345678u;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return v;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(64)->Arg(4000)->Arg(1 << 20);
}

// Callers build the table once (the packet layer keeps one for the whole run) and pass it to every computation.
void BM_Crc32(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    std::uint32_t table[kCrcTableSize];
    BuildCrcTable(table);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCrc32(table, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Apply(Sizes);

void BM_ZlibCrc32(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Apply(Sizes);

// What a packet pays for its CRC: the whole packet of `range` chunk bytes (60 bytes of length word and header
// before them), with the CRC words taken as zero, as the sender computes it and the receiver checks it.
void BM_PacketCrc(benchmark::State& state)
{
    const auto chunk = Data(static_cast<std::size_t>(state.range(0)));
    PacketHeader header;
    header.kind = PACKET_MESSAGE;
    header.sequence = header.messageId = header.fragment = header.lastFragment = 1;
    CDataBuffer packet;
    BuildPacket(header, chunk.data(), static_cast<std::uint32_t>(chunk.size()), true, packet);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePacketCrc(packet.GetAt(0), packet.GetSize()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * packet.GetSize());
}
BENCHMARK(BM_PacketCrc)->Arg(1)->Arg(64)->Arg(4000);

// The codec makes a fresh cipher and sets its key for every call: measured that way.
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

using AesEcbFunction = int(const CAesCipher&, const void*, std::uint32_t, void*, std::uint32_t, std::uint32_t*);

void MeasureAesEcb(benchmark::State& state, AesEcbFunction* run)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const auto data = Data(n);
    std::vector<std::uint8_t> out(AesEcbOutputLength(n));
    for (auto _ : state) {
        CAesCipher aes;
        aes.AesSetKey(kKey, 128);
        std::uint32_t length = 0;
        run(aes, data.data(), n, out.data(), static_cast<std::uint32_t>(out.size()), &length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_AesEcbEncrypt(benchmark::State& state)
{
    MeasureAesEcb(state, AesEcbEncrypt);
}
BENCHMARK(BM_AesEcbEncrypt)->Apply(Sizes);

void BM_AesEcbDecrypt(benchmark::State& state)
{
    MeasureAesEcb(state, AesEcbDecrypt);
}
BENCHMARK(BM_AesEcbDecrypt)->Apply(Sizes);

} // namespace
