// Fuzzes message decoding: chunk joining, both codec layers (AES and zlib included) and the message head.
#include "transport/CDataBuffer.h"
#include "transport/DecodeMessage.h"
#include "transport/Log.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const CodecSettings kCodec{kKey, 128, CODEC_AES, 0};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = (LogInit(nullptr, LOG_APPEND_CRLF), true);  // no log file while fuzzing
    (void)once;
    if (size < 1)
        return 0;
    MsgContext context;
    NetMessage message;
    if (data[0] & 1) {
        // As the reassembly buffer stands: context, then pieces.
        DecodeMessage(data + 1, static_cast<std::uint32_t>(size - 1), &context, &message, kCodec, 4000);
        return 0;
    }
    // The input is an encoded message: wrap it in a context and pieces of 4000 so the layers get the bytes.
    std::vector<std::uint8_t> buffer(24, 0);
    for (std::size_t off = 1; off < size; off += 4000) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(4000, size - off));
        const std::uint8_t word[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0};
        buffer.insert(buffer.end(), word, word + 4);
        buffer.insert(buffer.end(), data + off, data + off + n);
    }
    DecodeMessage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &context, &message, kCodec, 4000);
    return 0;
}
