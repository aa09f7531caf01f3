/*
 * Checks the path of a message to bytes and back. On the way out a compression layer goes on first
 * and a cipher layer around it, then the result is cut into length-prefixed pieces; DecodeMessage
 * undoes this from a reassembled buffer. Both layers open with a 20-byte header holding flags at
 * offset 0, input length at 4 and body length at 16, and many tests read or damage those words
 * directly. Encode and Reassembled build the inputs, so a fault in the sending side can also show
 * up in decode tests.
 */
#include "platform/ByteOrder.h"
#include "platform/ExecutableDir.h"
#include "transport/CDataBuffer.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"
#include "transport/DecodeMessage.h"
#include "transport/LayerHeader.h"
#include "transport/Log.h"
#include "transport/NetMessage.h"
#include "transport/ZlibStreams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Passed with the size 128, in bits, for these 16 bytes. The known encoding below was computed
// under this key, so changing a byte here breaks that comparison.
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::vector<std::uint8_t> Bytes(const CDataBuffer& b)
{
    // An empty buffer is handled apart, so GetAt(0) is not asked for a byte that does not exist.
    return b.GetSize() ? std::vector<std::uint8_t>(b.GetAt(0), b.GetAt(0) + b.GetSize()) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> Hex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    // Takes two digits at a time; an odd digit at the end is dropped without an error.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

void Fill(CDataBuffer& b, const std::vector<std::uint8_t>& bytes)
{
    b.Clear();
    if (!bytes.empty())
        b.Append(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

NetMessage Message(std::uint32_t code, const std::string& data)
{
    NetMessage m;
    m.SetCode(code);
    m.SetData(data.data(), static_cast<std::int32_t>(data.size()));
    return m;
}

// The byte form of a message, encoded with the given flags.
std::vector<std::uint8_t> Encode(const NetMessage& m, std::uint32_t enc, std::uint32_t comp)
{
    CDataBuffer b;
    EXPECT_TRUE(AppendMessageBytes(m, b));
    // The flags select what this side applies. A 0 still adds that layer's 20-byte header, with
    // the body merely stored, so the layout is the same with and without encryption or
    // compression.
    CPacketCodec codec({kKey, 128, enc, comp});
    EXPECT_EQ(codec.ApplyCodec(b, CODEC_ENCODE), 1);
    return Bytes(b);
}

// A reassembly buffer as the packet layer builds it: a context, then the encoded message cut into pieces.
std::vector<std::uint8_t> Reassembled(const std::vector<std::uint8_t>& encoded, std::uint32_t id = 7)
{
    CDataBuffer in, pieces;
    Fill(in, encoded);
    EXPECT_GE(SplitChunks(in, pieces, 4000), 1);
    // The context takes 24 bytes before the first piece. Offset 4 comes back as messageId and
    // offset 12 as connectionId, which the zlib round trip checks as 7 and 3.
    std::vector<std::uint8_t> out(24, 0);
    StoreLe32(out.data(), 5);
    StoreLe32(out.data() + 4, id);
    StoreLe32(out.data() + 12, 3);
    // The pieces keep their length words, because DecodeMessage does the joining itself and must
    // be given the same chunk limit of 4000.
    auto p = Bytes(pieces);
    out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

TEST(Codec, FrameworkVectorA44ByteMessageEncodesTo100Bytes)
{
    // 24-byte head, length 16, 16 bytes of data: 44 bytes, stored compression layer 64, AES layer 20 + 80.
    const NetMessage m = Message(201001, std::string(16, 'x'));
    const auto enc = Encode(m, CODEC_AES, 0);
    // The 64 bytes inside are already a multiple of 16, yet the cipher body is 80: a full extra
    // block is added, giving 20 + 80 = 100.
    ASSERT_EQ(enc.size(), 100u);
    EXPECT_EQ(LoadLe32(&enc[0]), CODEC_AES);
    EXPECT_EQ(LoadLe32(&enc[4]), 64u);
    EXPECT_EQ(LoadLe32(&enc[8]), 0u);
    EXPECT_EQ(LoadLe32(&enc[12]), 0u);
    EXPECT_EQ(LoadLe32(&enc[16]), 80u);
    // The extra block goes out as plain zeros and not as cipher text, and a peer comparing bytes
    // would notice any other content.
    EXPECT_EQ(std::vector<std::uint8_t>(enc.end() - 16, enc.end()), std::vector<std::uint8_t>(16, 0));
    CDataBuffer b;
    Fill(b, enc);
    CPacketCodec codec({kKey, 128, CODEC_AES, 0});
    ASSERT_EQ(codec.ApplyCodec(b, CODEC_DECODE), 1);
    // The input length of 64 in the cipher header lets the decoder drop the extra block, and
    // removing the inner 20-byte header leaves 44.
    ASSERT_EQ(b.GetSize(), 44u);
    EXPECT_EQ(LoadLe32(b.GetAt(4)), 201001u);
    EXPECT_EQ(LoadLe32(b.GetAt(24)), 16u);
}

TEST(Codec, KnownEncodingOfAnEmptyRequest)
{
    // Request 201001 without data under the test key, computed independently (Python, OpenSSL).
    const auto enc = Encode(Message(201001, ""), CODEC_AES, 0);
    // A round trip would miss a change made alike in both directions; fixed bytes do not. Here 28
    // message bytes plus 20 make 48 (0x30), and the body is 64 (0x40), so the whole is 84 bytes.
    EXPECT_EQ(enc, Hex("00010000300000000000000000000000400000008bd7c82bf357e8c6dabdb0b8bbb8b303f0f90c6f4c7a775daf8b"
                       "6ee826aa637dc6a13b37878f5b826f4f8162a1c8d87900000000000000000000000000000000"));
}

TEST(Codec, ZlibLayerMatchesTheSyncFlushedStreamAndRoundTrips)
{
    const auto enc = Encode(Message(300001, std::string(100, 'A')), 0, CODEC_ZLIB);
    // Stored cipher layer around a zlib layer: [0,148,0,0][148] [0x400,128,0,0][23] 78 9c ... 00 00 ff ff
    const auto zlibLayer = std::vector<std::uint8_t>(enc.begin() + 20, enc.end());
    // 128 input bytes (0x80) become 23 (0x17). The body stops at a sync flush and not at a
    // finished stream, so no checksum follows, and the decompressor must accept a stream without
    // an end mark.
    EXPECT_EQ(zlibLayer, Hex("0004000080000000000000000000000017000000789c6260606078389985011da400b1231d00000000ffff"));
    // The receiver below is given flags of 0 in both rounds. The method is taken from the layer
    // headers, so its own settings matter for sending, while the key is still needed for AES.
    for (std::uint32_t enc2 : {0u, CODEC_AES}) {
        // The 4 distinct bytes after 70000 equal ones show that the end of the output is neither
        // lost nor shifted.
        const auto round = Encode(Message(300001, std::string(70000, 'q') + "tail"), enc2, CODEC_ZLIB);
        MsgContext c;
        NetMessage out;
        const auto buf = Reassembled(round);
        ASSERT_EQ(DecodeMessage(buf.data(), static_cast<std::uint32_t>(buf.size()), &c, &out, {kKey, 128, 0, 0}, 4000),
                  1);
        EXPECT_EQ(out.length, 70004);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data.get()) + 70000, 4), "tail");
        EXPECT_EQ(c.messageId, 7u);
        EXPECT_EQ(c.connectionId, 3u);
    }
}

TEST(Codec, ZlibStepsRoundTripIncludingIncompressibleInput)
{
    std::vector<std::uint8_t> noise(5000);
    std::uint32_t x = 12345;
    // A fixed seed makes the noise the same in each run. The top byte is used because the low bits
    // of such a generator repeat quickly.
    for (auto& b : noise)
        b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    for (const auto& input : {noise, std::vector<std::uint8_t>(1, 'z'), std::vector<std::uint8_t>(100000, 0)}) {
        std::vector<std::uint8_t> z, back;
        ASSERT_EQ(ZlibCompressBuffer(input.data(), static_cast<std::uint32_t>(input.size()), &z), 1);
        ASSERT_EQ(ZlibUncompressBuffer(z.data(), static_cast<std::uint32_t>(z.size()), &back, kMaxMessageBytes), 1);
        EXPECT_EQ(back, input);
    }
    // Noise grows when compressed, so an output buffer sized to the input would be too small for
    // it.
    EXPECT_GT([&] {
        std::vector<std::uint8_t> z;
        ZlibCompressBuffer(noise.data(), 5000, &z);
        return z.size();
    }(), 5000u);  // its compressed form is larger than the input
}

TEST(Codec, CorruptOrOversizedZlibDataFails)
{
    std::vector<std::uint8_t> z, out;
    const std::vector<std::uint8_t> zeros(3 * 1024 * 1024, 0);
    ASSERT_EQ(ZlibCompressBuffer(zeros.data(), static_cast<std::uint32_t>(zeros.size()), &z), 1);
    bool over = false;
    // The 3 MiB of zeros compress to little, so the limit has to act on the output as it grows.
    // The flag tells "too large" from "corrupt", and no partial output is left behind.
    EXPECT_EQ(ZlibUncompressBuffer(z.data(), static_cast<std::uint32_t>(z.size()), &out, 1024 * 1024, &over), 0);
    EXPECT_TRUE(over);
    EXPECT_TRUE(out.empty());
    auto bad = z;
    // The first two bytes stay intact so that the zlib header passes and the failure comes from
    // the compressed data itself.
    for (std::size_t i = 2; i < bad.size(); ++i)
        bad[i] ^= 0x5A;
    EXPECT_EQ(ZlibUncompressBuffer(bad.data(), static_cast<std::uint32_t>(bad.size()), &out, kMaxMessageBytes, &over),
              0);
    // The flag was still true from the oversized call, so this also shows that a later call resets
    // it.
    EXPECT_FALSE(over);
    const std::vector<std::uint8_t> raw = {0x4b, 0x4c, 0x4a, 0x06, 0x00};  // raw deflate of "abc", no zlib header
    // The low half of 0x4b is 11, where a zlib header must have 8 for deflate, so the header check
    // refuses it.
    EXPECT_EQ(ZlibUncompressBuffer(raw.data(), 5, &out, kMaxMessageBytes), 0);
}

TEST(Codec, StoredLayersAreAcceptedByAnEncryptingReceiver)
{
    const auto enc = Encode(Message(42, "stored"), 0, 0);
    ASSERT_EQ(enc.size(), 20u + 20u + 28u + 6u);
    EXPECT_EQ(LoadLe32(&enc[0]), 0u);
    CDataBuffer b;
    Fill(b, enc);
    // The receiver would encrypt and compress what it sends, yet flags of 0 in the incoming
    // headers mean stored layers. Decoding removes 20 + 20 bytes from 74 and leaves the 28 + 6 of
    // the message.
    CPacketCodec receiver({kKey, 128, CODEC_AES, CODEC_ZLIB});
    ASSERT_EQ(receiver.ApplyCodec(b, CODEC_DECODE), 1);
    EXPECT_EQ(b.GetSize(), 34u);
}

TEST(Codec, BadLayersFailTheDecode)
{
    // The message is 68 bytes, 88 with the compression header, padded to 96. These sizes explain
    // the values 95 and 97 used below.
    const auto good = Encode(Message(42, std::string(40, 'd')), CODEC_AES, 0);  // 20 + 96 body
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Works on a copy, so each case differs from a valid encoding in one word and fails for that
    // reason alone.
    auto withWord = [&](std::size_t offset, std::uint32_t v) {
        auto b = good;
        StoreLe32(&b[offset], v);
        return b;
    };
    cases.push_back({"body length above the bytes present", withWord(16, 97)});
    cases.push_back({"body length below the bytes present", withWord(16, 95)});
    cases.push_back({"input length beyond the body's blocks", withWord(4, 97)});
    // A flags word of 0 would mean a stored layer, so the damaged value must be non-zero and still
    // lack the AES bit 0x100.
    cases.push_back({"method bit missing", withWord(0, 0x200)});
    cases.push_back({"cipher header shorter than 20 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 19)});
    {
        // a partial last block: 90 body bytes hold 5 whole blocks; an input length of 85 would reach beyond them
        auto b = good;
        b.resize(20 + 90);
        StoreLe32(&b[16], 90);
        // 90 / 16 gives 5 whole blocks, or 80 bytes. The length 85 is below the 90 present but
        // above those 80, so a check against the body length alone would let it through.
        StoreLe32(&b[4], 85);
        cases.push_back({"input length beyond whole blocks of a ragged body", b});
    }
    {
        // a cipher layer whose plain text is a compression header cut short
        CDataBuffer inner;
        const std::uint8_t eight[8] = {};
        inner.Append(eight, 8);
        CPacketCodec c({kKey, 128, CODEC_AES, 0});
        // Encrypting by CipherLayer directly skips the compression layer. The cipher layer then
        // decodes properly, and the failure arises one step further in.
        ASSERT_EQ(c.CipherLayer(inner, CODEC_ENCODE), 1);
        cases.push_back({"compression header shorter than 20 bytes", Bytes(inner)});
    }
    {
        auto z = Encode(Message(1, std::string(300, 'z')), 0, CODEC_ZLIB);
        // Offset 20 steps over the stored cipher header, and 16 more reaches the body length of
        // the zlib layer.
        StoreLe32(&z[20 + 16], LoadLe32(&z[20 + 16]) + 1);
        cases.push_back({"zlib body length wrong", z});
    }
    for (const auto& c : cases) {
        CDataBuffer b;
        Fill(b, c.bytes);
        CPacketCodec codec({kKey, 128, CODEC_AES, 0});
        EXPECT_EQ(codec.ApplyCodec(b, CODEC_DECODE), 0) << c.what;
    }
    CDataBuffer b;
    Fill(b, good);
    CPacketCodec codec({kKey, 128, CODEC_AES, 0});
    EXPECT_EQ(codec.ApplyCodec(b, 3), 0) << "no direction";
    CPacketCodec noKey({nullptr, 0, CODEC_AES, 0});
    EXPECT_EQ(noKey.ApplyCodec(b, CODEC_ENCODE), 0) << "encryption without a usable key";
}

TEST(Codec, PeerDirectionBitsNeverTurnADecodeIntoAnEncode)
{
    auto enc = Encode(Message(9, "dir"), CODEC_AES, 0);
    // The direction must come from the local call. If the received word were passed on as it is,
    // its encode bit could add a layer instead of removing one; the expected 31 bytes are 28 plus
    // "dir".
    StoreLe32(&enc[0], CODEC_AES | CODEC_ENCODE); // 0x101 from the peer
    CDataBuffer b;
    Fill(b, enc);
    CPacketCodec codec({kKey, 128, CODEC_AES, 0});
    ASSERT_EQ(codec.ApplyCodec(b, CODEC_DECODE), 1);
    EXPECT_EQ(b.GetSize(), 31u);
}

TEST(Chunks, SplitAndJoinBoundaries)
{
    struct Case {
        std::uint32_t size;
        int chunk;
        int pieces;
    };
    // Sizes on and just past a multiple show the rounding up: 8001 by 4000 gives 3 pieces, and 10
    // by 3 gives 3, 3, 3 and 1. Empty input gives no piece at all.
    for (const Case c : {Case{4000, 4000, 1}, Case{4001, 4000, 2}, Case{0, 4000, 0}, Case{8000, 4000, 2},
                         Case{8001, 4000, 3}, Case{10, 1, 10}, Case{10, 3, 4}}) {
        std::vector<std::uint8_t> data(c.size);
        // A varying pattern makes lost or swapped pieces visible, which equal bytes would hide.
        for (std::uint32_t i = 0; i < c.size; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);
        CDataBuffer in, pieces, joined;
        Fill(in, data);
        ASSERT_EQ(SplitChunks(in, pieces, c.chunk), c.pieces) << c.size << "/" << c.chunk;
        // Splitting consumes its input. Each piece gains a 4-byte length word, so 8001 bytes in 3
        // pieces take 8013.
        EXPECT_EQ(in.GetSize(), 0u);
        EXPECT_EQ(pieces.GetSize(), c.size + 4u * static_cast<std::uint32_t>(c.pieces));
        EXPECT_EQ(JoinChunks(pieces, joined, c.chunk), c.pieces);
        EXPECT_EQ(Bytes(joined), data);
    }
}

TEST(Chunks, ChunkSizesOutsideOneTo4000AreRefused)
{
    for (int bad : {0, -1, 4001, 1 << 20}) {
        CDataBuffer in, out;
        const std::uint8_t b[3] = {1, 2, 3};
        in.Append(b, 3);
        // Refusal is -1 here, since 0 is a valid result for empty input; JoinChunks answers a bad
        // size with 0.
        EXPECT_EQ(SplitChunks(in, out, bad), -1) << bad;
        EXPECT_EQ(in.GetSize(), 3u);  // nothing done
        EXPECT_EQ(JoinChunks(in, out, bad), 0) << bad;
    }
}

TEST(Chunks, JoinRejectsBadPieceLengthsAndIgnoresAShortTail)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int pieces;
    };
    // The declared length and the bytes really present are set apart, so that one can contradict
    // the other.
    auto piece = [](std::uint32_t declared, std::size_t actual) {
        std::vector<std::uint8_t> p(4 + actual, 0xAB);
        StoreLe32(p.data(), declared);
        return p;
    };
    auto cat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Lengths are read as signed, so 0xFFFFFFFF counts as -1. In the last but one case the tail
    // has room for a length word but no data after it, and the join ends there quietly, keeping
    // the piece it has.
    const std::vector<Case> cases = {
        {"piece above the limit", piece(4001, 4001), 0},
        {"negative piece length", piece(0xFFFFFFFF, 8), 0},
        {"piece beyond the bytes left", piece(100, 99), 0},
        {"three trailing bytes ignored", cat(piece(5, 5), {1, 2, 3}), 1},
        {"four trailing bytes ignored", cat(piece(5, 5), {1, 2, 3, 4}), 1},
        {"no piece at all", {1, 2}, 0},
    };
    char folder[] = "/tmp/qnbe-chunks-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The log path follows the executable folder. A new folder gives this test a log of its own,
    // so the text found below can only come from these joins.
    SetExecutableDirOverride(std::string(folder) + "/");
    for (const auto& c : cases) {
        CDataBuffer in, out;
        Fill(in, c.bytes);
        EXPECT_EQ(JoinChunks(in, out, 4000), c.pieces) << c.what;
        if (c.pieces == 0) {
            // A failed join must not leave part of a message in the output.
            EXPECT_EQ(out.GetSize(), 0u) << c.what;
        }
    }
    std::ifstream log(LogGetFilePath(), std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("packet length error! len = 4001"), std::string::npos);
    EXPECT_NE(text.str().find("packet decompose error! len = -1"), std::string::npos);
    EXPECT_NE(text.str().find("packet decompose error! len = 100"), std::string::npos);
    // The log goes first because rmdir removes only an empty folder. The override is process-wide
    // and must be cleared, or later tests would log to a folder that is gone.
    std::remove(LogGetFilePath().c_str());
    rmdir(folder);
    SetExecutableDirOverride("");
}

TEST(DecodeMessage, DataLengthsAndShortMessages)
{
    // Message bytes built by hand: [head][length][data], stored in both layers.
    auto decode = [](const std::vector<std::uint8_t>& raw, NetMessage* out) {
        // Starting from raw bytes and not from a NetMessage lets the length word disagree with the
        // data that follows.
        CDataBuffer b;
        Fill(b, raw);
        CPacketCodec codec({kKey, 128, 0, 0});
        codec.ApplyCodec(b, CODEC_ENCODE);
        const auto buf = Reassembled(Bytes(b));
        MsgContext c;
        return DecodeMessage(buf.data(), static_cast<std::uint32_t>(buf.size()), &c, out, {kKey, 128, 0, 0}, 4000);
    };
    // 24 bytes of head and 4 of length, with the code at offset 4 and the length at 24.
    std::vector<std::uint8_t> raw(28, 0);
    StoreLe32(&raw[4], 77);
    NetMessage m;
    ASSERT_EQ(decode(raw, &m), 1);
    EXPECT_EQ(m.Code(), 77u);
    EXPECT_EQ(m.length, 0);
    EXPECT_FALSE(m.data);

    // The code field has two of its four bytes here; the missing ones count as 0, which gives 9.
    std::vector<std::uint8_t> shortOne = {0, 0, 0, 0, 9, 0};  // head cut short: the rest reads as 0
    ASSERT_EQ(decode(shortOne, &m), 1);
    EXPECT_EQ(m.Code(), 9u);
    EXPECT_EQ(m.length, 0);

    StoreLe32(&raw[24], 0xFFFFFFFF);
    EXPECT_EQ(decode(raw, &m), 0) << "negative length";
    EXPECT_FALSE(m.data);
    // One byte is declared and none follows. Adding "!" afterwards makes the same length word
    // valid, so the check must allow a length equal to the bytes left.
    StoreLe32(&raw[24], 1);
    EXPECT_EQ(decode(raw, &m), 0) << "length beyond the bytes present";
    raw.push_back('!');
    ASSERT_EQ(decode(raw, &m), 1);
    ASSERT_EQ(m.length, 1);
    EXPECT_EQ(m.data[0], '!');

    MsgContext c;
    // One byte less than the 24-byte context, so it has to fail before a piece is looked at.
    EXPECT_EQ(DecodeMessage(raw.data(), 23, &c, &m, {kKey, 128, 0, 0}, 4000), 0) << "shorter than a context";
}

TEST(NetMessage, CopyAndFree)
{
    NetMessage a = Message(5, "abc");
    a.head[0] = 11;
    a.head[5] = 55;
    NetMessage b;
    // The result is the data length. The copy has its own block, so freeing or changing one
    // message leaves the other intact.
    EXPECT_EQ(CopyNetMessage(&b, a), 3);
    EXPECT_EQ(b.head[0], 11u);
    EXPECT_EQ(b.head[5], 55u);
    ASSERT_TRUE(b.data);
    EXPECT_NE(b.data.get(), a.data.get());
    EXPECT_EQ(std::memcmp(b.data.get(), "abc", 3), 0);
    NetMessage empty = Message(6, "");
    // b still holds "abc" at this point, so copying an empty message must also release the old
    // data.
    EXPECT_EQ(CopyNetMessage(&b, empty), 0);
    EXPECT_FALSE(b.data);
    FreeMessageData(&a);
    EXPECT_FALSE(a.data);
    // Freeing drops the data but leaves the head readable, and a null pointer is accepted as
    // nothing to do.
    EXPECT_EQ(a.Code(), 5u);
    FreeMessageData(nullptr);
}
