// Fuzzes the receive path of the socket object: packet cutting, checks, message and response reassembly and
// decoding, fed either as a raw byte stream or as packets whose fields come from the input.
#include "transport/CNetSocket.h"
#include "transport/Log.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class Receiver : public CNetSocket
{
public:
    Receiver() : CNetSocket({kKey, 128, CODEC_AES, 0}, 1, 4000)
    {
        AddPeer("", 0);
        peer = GetFirstPeer(nullptr);
    }
    void Feed(const std::uint8_t* bytes, std::size_t n)
    {
        peer->input.Append(bytes, static_cast<std::uint32_t>(n));
        CutPackets(*peer);
    }
    void Expect(std::uint32_t id) { SetExpectedResponse(id, *peer); }
    std::shared_ptr<PeerRecord> peer;
};

// Reads little pieces of the input in order.
struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    std::uint32_t Take(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes && left; ++i, --left)
            v |= static_cast<std::uint32_t>(*p++) << (8 * i);
        return v;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = (LogInit(nullptr, LOG_APPEND_CRLF), true);  // no log file while fuzzing
    (void)once;
    if (size < 2)
        return 0;
    Receiver r;
    Reader in{data + 2, size - 2};
    r.Expect(data[1] & 7);
    if (data[0] & 1) {
        // Raw stream, cut into reads at the positions the input's second byte suggests.
        const std::size_t step = 1 + (data[1] >> 3) * 37;
        for (std::size_t off = 0; off < in.left; off += step)
            r.Feed(in.p + off, std::min(step, in.left - off));
        return 0;
    }
    // Packets: kind, id, fragment, flags (last, crc) and chunk length from the input, then the chunk.
    while (in.left >= 6) {
        PacketHeader h;
        h.kind = 1 + (in.Take(1) & 1);
        h.messageId = in.Take(1) & 7;
        h.fragment = in.Take(1) & 7;
        const std::uint32_t flags = in.Take(1);
        h.lastFragment = flags & 1;
        std::uint32_t n = in.Take(2) % 4001;
        if (n > in.left)
            n = static_cast<std::uint32_t>(in.left);
        if (n == 0)
            n = 1;
        std::vector<std::uint8_t> chunk(in.p, in.p + std::min<std::size_t>(n, in.left));
        chunk.resize(n, 0);
        in.p += std::min<std::size_t>(n, in.left);
        in.left -= std::min<std::size_t>(n, in.left);
        CDataBuffer packet;
        BuildPacket(h, chunk.data(), n, flags & 2, packet);
        r.Feed(packet.GetAt(0), packet.GetSize());
    }
    return 0;
}
