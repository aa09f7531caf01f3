/*
 * Checks the packet format and the receive path by building packets in memory and handing their
 * bytes to a socket object that has no connection. Helpers encode a message, cut it into chunks
 * and wrap them in headers; Receiver appends the bytes to its peer's input and cuts packets from
 * there. Plain messages come out on a thread queue, while responses end up in the peer record. The
 * tests separate three outcomes: delivery, a quiet drop that returns 1, and a failure that returns
 * 0.
 */
#include "platform/ByteOrder.h"
#include "platform/ThreadQueue.h"
#include "transport/CDataBuffer.h"
#include "transport/CNetSocket.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"
#include "transport/PacketHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Shared by EncodedMessage and Receiver, which must agree on it for chunks to decode. The expected
// bytes of the golden packet depend on it too.
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
using Bytes = std::vector<std::uint8_t>;

// Two digits make one byte, so "8c00" gives 0x8c, 0x00. A last digit without a partner is dropped,
// and std::stoul throws on a pair that does not start with a hex digit.
Bytes Hex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes ToBytes(const CDataBuffer& b)
{
    // The size test keeps GetAt(0) from being called on an empty buffer.
    return b.GetSize() ? Bytes(b.GetAt(0), b.GetAt(0) + b.GetSize()) : Bytes();
}

// The encoded form of a message with code `code` and `dataSize` bytes of data.
Bytes EncodedMessage(std::uint32_t code, std::size_t dataSize, std::uint32_t enc = CODEC_AES, std::uint32_t comp = 0)
{
    NetMessage m;
    m.SetCode(code);
    std::string data(dataSize, 'm');
    m.SetData(data.data(), static_cast<std::int32_t>(dataSize));
    CDataBuffer b;
    AppendMessageBytes(m, b);
    // Encoding works in place on the serialized message, and one codec layer adds its own header,
    // so the result is longer than the data: an empty message becomes 84 bytes under the default
    // arguments.
    CPacketCodec codec({kKey, 128, enc, comp});
    codec.ApplyCodec(b, CODEC_ENCODE);
    return ToBytes(b);
}

// The defaults describe a sound message that fits in one fragment, so a test names only what it
// changes. Designated initializers must follow the declaration order, so moving a member breaks
// the tests that set several.
struct Fields {
    std::uint32_t kind = PACKET_MESSAGE;
    std::uint32_t id = 1;
    std::uint32_t fragment = 1;
    std::uint32_t last = 1;
    bool crc = true;
};

// The header values are passed on unchecked so that tests can build bad packets, such as kind 3,
// whose CRC is still right. The sequence is 1 in each packet, even across fragments, and the
// receive tests rely on that being accepted.
Bytes Packet(const Fields& s, const Bytes& chunk)
{
    PacketHeader h;
    h.kind = s.kind;
    h.sequence = 1;
    h.messageId = s.id;
    h.fragment = s.fragment;
    h.lastFragment = s.last;
    CDataBuffer out;
    BuildPacket(h, chunk.data(), static_cast<std::uint32_t>(chunk.size()), s.crc, out);
    return ToBytes(out);
}

// Packets of one whole message cut at `chunk` bytes.
std::vector<Bytes> Fragments(Fields s, const Bytes& encoded, std::size_t chunk = 4000)
{
    // Fragment numbers start at 1, and the last flag is set once the cut reaches the end. The
    // encoded form of 9000 data bytes is cut at offsets 0, 4000 and 8000; 8000 + 4000 passes the
    // end, so fragment 3 is the last. Empty input gives no packets.
    std::vector<Bytes> out;
    for (std::size_t off = 0, i = 1; off < encoded.size(); off += chunk, ++i) {
        s.fragment = static_cast<std::uint32_t>(i);
        s.last = off + chunk >= encoded.size();
        const auto from = static_cast<std::ptrdiff_t>(off);
        const auto to = static_cast<std::ptrdiff_t>(std::min(encoded.size(), off + chunk));
        out.push_back(Packet(s, Bytes(encoded.begin() + from, encoded.begin() + to)));
    }
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The receive path of a CNetSocket without a socket: bytes go straight into its peer's input.
class Receiver : public CNetSocket
{
public:
    // Takes the id of a queue the test has already created, so the ThreadQueue has to be
    // constructed first. The one peer is kept in a member so that tests can look at its input,
    // event and last response.
    explicit Receiver(ThreadId notify) : CNetSocket({kKey, 128, CODEC_AES, 0}, 1, 4000)
    {
        m_notifyThread = notify;
        AddPeer("", 0);
        peer = GetFirstPeer(nullptr);
    }
    // Stands in for one read from the network. The result is 1 while the connection may go on,
    // also when the bytes do not yet complete a packet, and 0 when it has to fail. Incomplete
    // bytes wait in the input for the next call.
    int Feed(const Bytes& bytes)
    {
        peer->input.Append(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return CutPackets(*peer);
    }
    void Expect(std::uint32_t id) { SetExpectedResponse(id, *peer); }
    std::uint32_t Expected()
    {
        // 0 stands for no expected response, which works because a packet with message id 0 is
        // refused.
        std::uint32_t id = 0;
        GetExpectedResponse(*peer, &id, nullptr);
        return id;
    }
    std::shared_ptr<PeerRecord> peer;
};

// Codes of the messages delivered so far.
std::vector<std::uint32_t> Delivered(ThreadQueue& q)
{
    std::vector<std::uint32_t> codes;
    ThreadMessage m;
    // Peeking takes the messages off the queue, so a second call returns only what arrived since
    // the first. A payload of another type shows up as code 0 and fails the comparison instead of
    // crashing.
    while (q.PeekMessage(m)) {
        EXPECT_EQ(m.message, WM_NETMESSAGE);
        auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
        codes.push_back(post ? post->message.Code() : 0);
    }
    return codes;
}
}  // namespace

TEST(Packet, FiveByteChunkMakesA65BytePacket)
{
    // The length word does not count itself: 4 bytes for it, 56 for the rest of the header and 5
    // of chunk make 65, and the word holds 65 - 4 = 61. The word at offset 56 holds the chunk size
    // alone.
    const Bytes p = Packet(Fields{}, Bytes(5, 0xEE));
    ASSERT_EQ(p.size(), 65u);
    EXPECT_EQ(LoadLe32(p.data()), 61u);
    EXPECT_EQ(LoadLe32(p.data() + 56), 5u);
}

TEST(Packet, GoldenPacketOfAnAwaitedEmptyRequest)
{
    // First request of a connection: kind 1, sequence 1, id 1, one fragment, response wanted, with CRC.
    PacketHeader h;
    h.kind = PACKET_MESSAGE;
    h.sequence = 1;
    h.messageId = 1;
    h.fragment = 1;
    h.lastFragment = 1;
    h.responseWanted = 1;
    const Bytes chunk = EncodedMessage(201001, 0);
    CDataBuffer out;
    ASSERT_TRUE(BuildPacket(h, chunk.data(), static_cast<std::uint32_t>(chunk.size()), true, out));
    // The 84-byte chunk shows up twice in the header: the first word is 84 + 56 = 140 = 0x8c, and
    // the word at offset 56 is 0x54. The comparison needs an encoding that gives the same bytes on
    // every run.
    EXPECT_EQ(ToBytes(out),
              Hex("8c000000010000000100000001000000d730d7d300000000000000000100000001000000010000000000000001000000"
                  "000000000000000054000000"
                  "00010000300000000000000000000000400000008bd7c82bf357e8c6dabdb0b8bbb8b303f0f90c6f4c7a775daf8b6ee8"
                  "26aa637dc6a13b37878f5b826f4f8162a1c8d87900000000000000000000000000000000"));
}

TEST(PacketReceive, PacketsThatFailTheConnection)
{
    const Bytes chunk = EncodedMessage(500, 10);
    // Both helpers take the packet by value, so `good` stays intact, and both leave the stored CRC
    // as it was. A packet built with the CRC on therefore no longer matches it after the change.
    auto withWord = [](Bytes p, std::size_t offset, std::uint32_t v) {
        StoreLe32(&p[offset], v);
        return p;
    };
    auto flipped = [](Bytes p, std::size_t offset) {
        p[offset] ^= 0x40;
        return p;
    };
    const Bytes good = Packet(Fields{}, chunk);
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t expect;  // expected response id set before, 0 for none
    };
    // The rows reach different checks. The first three have a length outside 57 to 4056. The
    // flipped bytes are caught by the CRC. The chunk word rows turn the CRC off, so that the
    // length comparison has to catch them, and the later rows carry a correct CRC around a value
    // or a response that is refused.
    const std::vector<Case> cases = {
        {"L = 24", withWord(good, 0, 24), 0},
        {"L = 56", withWord(good, 0, 56), 0},
        {"L = chunk size + 57", withWord(good, 0, 4057), 0},
        {"flipped kind byte", flipped(good, 4), 0},
        {"flipped sequence byte", flipped(good, 9), 0},
        {"flipped message id byte", flipped(good, 29), 0},
        {"flipped last-fragment byte", flipped(good, 37), 0},
        {"flipped reserved byte", flipped(good, 52), 0},
        {"flipped chunk length byte", flipped(good, 57), 0},
        {"flipped chunk byte", flipped(good, 70), 0},
        {"chunk word above L - 56", withWord(Packet(Fields{.crc = false}, chunk), 56, 200), 0},
        {"chunk word below L - 56", withWord(Packet(Fields{.crc = false}, chunk), 56, 1), 0},
        {"kind 3", Packet(Fields{.kind = 3}, chunk), 0},
        {"kind 0", Packet(Fields{.kind = 0}, chunk), 0},
        {"message id 0", Packet(Fields{.id = 0}, chunk), 0},
        {"negative message id", Packet(Fields{.id = 0x80000000u}, chunk), 0},
        {"fragment number 0", Packet(Fields{.fragment = 0}, chunk), 0},
        {"response while none is expected", Packet(Fields{.kind = PACKET_RESPONSE}, chunk), 0},
        {"response with a higher id", Packet(Fields{.kind = PACKET_RESPONSE, .id = 4}, chunk), 3},
        {"response skipping a fragment", Packet(Fields{.kind = PACKET_RESPONSE, .id = 3, .fragment = 2}, chunk), 3},
    };
    for (const auto& c : cases) {
        // Each row gets its own queue and receiver, because a bad length spoils the stream for
        // good.
        ThreadQueue q;
        Receiver r(q.GetId());
        if (c.expect)
            r.Expect(c.expect);
        EXPECT_EQ(r.Feed(c.bytes), 0) << c.what;
        EXPECT_TRUE(Delivered(q).empty()) << c.what;
        EXPECT_EQ(r.Expected(), 0u) << c.what << ": a failing response clears the expectation";
        // A consumed bad packet leaves the stream usable; after a bad length it cannot be cut any more, and the
        // bytes that follow are dropped without a second report.
        const bool framing = LoadLe32(c.bytes.data()) < 57 || LoadLe32(c.bytes.data()) > 4056;
        EXPECT_EQ(r.Feed(good), 1) << c.what;
        EXPECT_EQ(Delivered(q).size(), framing ? 0u : 1u) << c.what;
        // A sound packet behind a failed one in the same read is cut at once.
        if (!framing) {
            // The result is 0 because of the first packet, though the second is still delivered.
            // Both are consumed, so the input ends up empty.
            EXPECT_EQ(r.Feed(Cat({c.bytes, good})), 0) << c.what;
            EXPECT_EQ(Delivered(q).size(), 1u) << c.what;
            EXPECT_EQ(r.peer->input.GetSize(), 0u) << c.what;
        }
    }
}

// Here each feed must return 1: out-of-place message fragments, undecodable chunks and late
// responses cost only themselves. A gap in a message is dropped quietly, whereas a gap in the
// expected response fails the connection in the test above.
TEST(PacketReceive, PacketsThatAreIgnoredOrDropped)
{
    const Bytes chunk = EncodedMessage(600, 10);
    const Bytes big = EncodedMessage(601, 9000);  // three fragments
    const auto parts = Fragments(Fields{.id = 8}, big);
    ASSERT_EQ(parts.size(), 3u);
    Bytes noCrc = Packet(Fields{.crc = false}, chunk);
    StoreLe32(&noCrc[16], 0xDEADBEEF); // not checked without the flag
    Bytes badCodec = EncodedMessage(602, 10);
    // The word at offset 16 of an encoded chunk is the byte count of what follows the 20-byte
    // layer header, 64 in the golden packet. 1234 does not fit the data that is there.
    StoreLe32(&badCodec[16], 1234); // a layer that fails to decode
    struct Case {
        const char* what;
        std::vector<Bytes> feeds;
        std::uint32_t expect;
        std::vector<std::uint32_t> delivered;
    };
    // In the row with another id, parts[1] comes last to show that the partial message is really
    // gone and cannot be resumed. The split packet is cut after 100 bytes, which is the 60-byte
    // header and 40 bytes of chunk.
    const std::vector<Case> cases = {
        {"CRC flag 0 with a non-zero CRC word", {noCrc}, 0, {600}},
        {"fragment 2 without its start", {parts[1], parts[2]}, 0, {}},
        {"fragment 3 after fragment 1 drops the partial message", {parts[0], parts[2]}, 0, {}},
        {"another id in the middle drops the partial message",
         {parts[0], Packet(Fields{.id = 9, .fragment = 2}, chunk), parts[1]}, 0, {}},
        {"a new first fragment replaces the partial message", {parts[0], Packet(Fields{.id = 9}, chunk)}, 0, {600}},
        {"a message that fails to decode is dropped", {Packet(Fields{}, badCodec), Packet(Fields{.id = 2}, chunk)}, 0,
         {600}},
        {"late response to an earlier request", {Packet(Fields{.kind = PACKET_RESPONSE, .id = 2}, chunk)}, 3, {}},
        {"two packets in one read", {Cat({Packet(Fields{.id = 1}, chunk), Packet(Fields{.id = 2}, chunk)})}, 0,
         {600, 600}},
        {"a packet split over two reads", {Bytes(parts[0].begin(), parts[0].begin() + 100),
                                           Bytes(parts[0].begin() + 100, parts[0].end()), parts[1], parts[2]},
         0, {601}},
    };
    for (const auto& c : cases) {
        ThreadQueue q;
        Receiver r(q.GetId());
        if (c.expect)
            r.Expect(c.expect);
        for (const auto& f : c.feeds)
            EXPECT_EQ(r.Feed(f), 1) << c.what;
        EXPECT_EQ(Delivered(q), c.delivered) << c.what;
        // A late response with id 2 must leave the expectation of 3 in place, so the real answer
        // can still arrive.
        EXPECT_EQ(r.Expected(), c.expect) << c.what;
    }
}

TEST(PacketReceive, LengthBoundsPassTheLengthCheck)
{
    // The smallest and the largest chunk give length words of 57 and 4056, the two ends of the
    // accepted range.
    for (std::size_t n : {std::size_t{1}, std::size_t{4000}}) {
        ThreadQueue q;
        Receiver r(q.GetId());
        const Bytes p = Packet(Fields{}, Bytes(n, 0x11));  // a chunk that does not decode: dropped, not failed
        EXPECT_EQ(LoadLe32(p.data()), n + 56);
        EXPECT_EQ(r.Feed(p), 1) << n;
    }
}

TEST(PacketReceive, ResponsesCompleteOnlyTheRequestThatExpectsThem)
{
    ThreadQueue q;
    Receiver r(q.GetId());
    const Bytes reply = EncodedMessage(10, 5000);
    r.Expect(1);
    // A new expectation replaces the old one. From here on id 1 is below the expected id, so it
    // counts as late and not as an error.
    r.Expect(2);  // request 1 gave up; request 2 is out
    for (const auto& p : Fragments(Fields{.kind = PACKET_RESPONSE, .id = 1}, reply))
        EXPECT_EQ(r.Feed(p), 1);  // the late answer to 1 is ignored
    EXPECT_FALSE(r.peer->event.IsSet());
    // The encoded reply takes two fragments. Only the second, which carries the last flag,
    // completes the response and sets the event.
    const auto parts = Fragments(Fields{.kind = PACKET_RESPONSE, .id = 2}, reply);
    EXPECT_EQ(r.Feed(parts[0]), 1);
    EXPECT_EQ(r.Feed(parts[0]), 1);  // a repeated fragment is ignored
    EXPECT_EQ(r.Feed(parts[1]), 1);
    EXPECT_TRUE(r.peer->event.IsSet());
    EXPECT_EQ(r.peer->lastResponseId, 2u);
    EXPECT_EQ(r.peer->lastResponse.Code(), 10u);
    // Had the repeated first fragment been appended again, the response would not come out at 5000
    // bytes.
    EXPECT_EQ(r.peer->lastResponse.length, 5000);
    EXPECT_EQ(r.Expected(), 0u);
    EXPECT_TRUE(Delivered(q).empty());  // responses never go to the notify thread
    r.Expect(3);
    EXPECT_FALSE(r.peer->event.IsSet());
    EXPECT_EQ(r.peer->lastResponseId, 0u);  // the next request never sees the older answer
}

TEST(PacketReceive, MessagesAndResponsesBeyond16MiBFailTheConnection)
{
    for (std::uint32_t kind : {PACKET_MESSAGE, PACKET_RESPONSE}) {
        ThreadQueue q;
        Receiver r(q.GetId());
        // Needed for the response round, where an unexpected response would fail at the first
        // fragment instead of at the cap. It does not affect the message round.
        r.Expect(1);
        const Bytes chunk(4000, 0x33);
        int result = 1;
        std::uint32_t fragment = 1;
        // The last flag stays 0, so nothing is decoded and only the collected bytes count. 16 MiB
        // is 16777216 bytes, so 4194 chunks of 4000 fit and fragment 4195 goes over. The bound of
        // 4300 ends the loop if the cap never acts.
        for (; result && fragment < 4300; ++fragment)
            result = r.Feed(Packet(Fields{.kind = kind, .id = 1, .fragment = fragment, .last = 0}, chunk));
        EXPECT_EQ(result, 0) << kind;
        EXPECT_GT(fragment, 4190u) << kind;  // only past 16 MiB
    }
}

TEST(PacketReceive, InflatingBeyond16MiBFailsTheConnection)
{
    // A few packets of zlib data that inflate past the cap: the message is dropped, the connection fails, and a
    // response no longer holds the request's expectation, as with every response that fails the connection.
    const Bytes bomb = EncodedMessage(800, kMaxMessageBytes, CODEC_AES, CODEC_ZLIB);
    // The repeated letter compresses so well that the encoded size stays far below the cap. Only
    // the check on the inflated size can then refuse the message.
    ASSERT_LT(bomb.size(), 10u * 4000);
    // The 64 bytes leave room for what the serialized form adds to the data. Receiver is set up
    // without compression, so this also shows that decoding follows the layers named in the chunk.
    const Bytes fits = EncodedMessage(801, kMaxMessageBytes - 64, CODEC_AES, CODEC_ZLIB);
    for (std::uint32_t kind : {PACKET_MESSAGE, PACKET_RESPONSE}) {
        ThreadQueue q;
        Receiver r(q.GetId());
        r.Expect(1);
        const auto parts = Fragments(Fields{.kind = kind, .id = 1}, bomb);
        int result = 1;
        // Decoding starts once the last fragment is in, so the earlier ones return 1 and only the
        // last returns 0.
        for (std::size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(result = r.Feed(parts[i]), i + 1 < parts.size() ? 1 : 0) << kind;
        EXPECT_EQ(result, 0) << kind;
        EXPECT_TRUE(Delivered(q).empty()) << kind;
        // A failing message has nothing to do with the pending request, so its expectation of id 1
        // survives.
        EXPECT_EQ(r.Expected(), kind == PACKET_RESPONSE ? 0u : 1u) << kind;
        EXPECT_FALSE(r.peer->event.IsSet()) << kind;
        // A message just under the cap still goes through.
        for (const auto& p : Fragments(Fields{.id = 2}, fits))
            EXPECT_EQ(r.Feed(p), 1) << kind;
        EXPECT_EQ(Delivered(q), std::vector<std::uint32_t>{801}) << kind;
    }
}

TEST(PacketReceive, MessagesCarryTheirContext)
{
    ThreadQueue q;
    Receiver r(q.GetId());
    r.SetConnectionId(42);
    Bytes p = Packet(Fields{.id = 17}, EncodedMessage(700, 3));
    // Fields has no member for this flag, so it is written straight into the header at offset 44.
    StoreLe32(&p[44], 1); // response wanted
    StoreLe32(&p[12], 0); // no CRC, so the change above needs none
    EXPECT_EQ(r.Feed(p), 1);
    ThreadMessage m;
    ASSERT_TRUE(q.PeekMessage(m));
    auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
    ASSERT_NE(post, nullptr);
    // The message id and the response flag come from the packet, the connection id from the
    // receiving socket.
    EXPECT_EQ(post->context.messageId, 17u);
    EXPECT_EQ(post->context.responseWanted, 1u);
    EXPECT_EQ(post->context.connectionId, 42u);
    EXPECT_EQ(post->message.Code(), 700u);
    EXPECT_EQ(post->message.length, 3);
}
