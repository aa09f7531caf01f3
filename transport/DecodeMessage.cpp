/*
 * Each stage ends the call with 0 when it fails: the context words, the joining of the chunks, the
 * codec, then the length-checked data. Results are built in locals and handed over only at the
 * end, so a failed call leaves `*context` untouched.
 */
#include "transport/DecodeMessage.h"

#include "platform/ByteOrder.h"
#include "transport/CDataBuffer.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"

#include <cstring>

int DecodeMessage(const std::uint8_t* bytes, std::uint32_t length, MsgContext* context, NetMessage* message,
                  const CodecSettings& settings, int chunkSize, bool* overLimit)
{
    if (overLimit)
        *overLimit = false;
    if (!context || !message)
        return 0;
    *message = NetMessage{};
    if (!bytes || length < sizeof(MsgContext))
        return 0;
    MsgContext ctx;
    ctx.socket = LoadLe32Signed(bytes);
    ctx.messageId = LoadLe32(bytes + 4);
    ctx.responseWanted = LoadLe32(bytes + 8);
    ctx.connectionId = LoadLe32(bytes + 12);
    ctx.reserved[0] = LoadLe32(bytes + 16);
    ctx.reserved[1] = LoadLe32(bytes + 20);

    CDataBuffer joined;
    if (JoinChunkList(bytes + sizeof(MsgContext), length - sizeof(MsgContext), joined, chunkSize) <= 0)
        return 0;
    CPacketCodec codec(settings);
    // The codec replaces the contents of `joined`, so the sizes below count decoded bytes.
    if (!codec.ApplyCodec(joined, CODEC_DECODE)) {
        if (overLimit)
            *overLimit = codec.HitSizeLimit();
        return 0;
    }

    // The head and length; bytes missing from a shorter message read as 0.
    std::uint8_t prefix[kMessagePrefixBytes] = {};
    const std::uint32_t size = joined.GetSize();
    // With 10 decoded bytes `have` is 10: two head words are whole, the third is half filled and
    // the length reads as 0.
    const std::uint32_t have = size < kMessagePrefixBytes ? size : kMessagePrefixBytes;
    if (have)
        std::memcpy(prefix, joined.GetAt(0), have);
    NetMessage m;
    for (std::size_t i = 0; i < NetMessage::kHeadWords; ++i)
        m.head[i] = LoadLe32(prefix + 4 * i);
    const auto n = LoadLe32Signed(prefix + kMessageHeadBytes);
    // `have` never exceeds `size`, so the subtraction cannot wrap. With 40 decoded bytes `n` may
    // be at most 12.
    if (n < 0 || static_cast<std::uint32_t>(n) > size - have)
        return 0;
    if (n > 0)
        m.SetData(joined.GetAt(kMessagePrefixBytes), n);
    *context = ctx;
    *message = std::move(m);
    return 1;
}
