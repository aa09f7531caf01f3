/*
 * Walks the chunks of a RIFF/WAVE image in memory until it reaches the samples, and records where
 * they are without copying them. ParseWave takes the layout from the format chunk, needs it to
 * size the data chunk, and skips chunks of other kinds. DurationMs then works from those fields
 * alone.
 */
#include "platform/WaveFile.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

constexpr unsigned kFormatPcm = 1;
constexpr unsigned kFormatExtensible = 0xFFFE;

} // namespace

std::int64_t WaveInfo::DurationMs() const
{
    const std::int64_t bytesPerSecond = static_cast<std::int64_t>(sampleRate) * channels * (bitsPerSample / 8);
    // Also covers a default WaveInfo, whose zero rate would otherwise be the divisor.
    if (bytesPerSecond <= 0 || dataBytes == 0)
        return 0;
    // At 44100 Hz, 16-bit stereo, a second is 176400 bytes, so a single 4-byte frame gives (4000 +
    // 176399) / 176400 = 1.
    return (static_cast<std::int64_t>(dataBytes) * 1000 + bytesPerSecond - 1) / bytesPerSecond;
}

bool ParseWave(const std::uint8_t* data, std::size_t size, WaveInfo& out, std::string& error)
{
    out = WaveInfo{};
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "WAV: no RIFF/WAVE header");
    bool haveFormat = false;
    std::size_t pos = 12;
    // `pos` never exceeds `size`, so the subtraction cannot wrap; 8 bytes are a chunk's tag and
    // length.
    while (size - pos >= 8) {
        const std::uint8_t* chunk = data + pos;
        const std::uint64_t length = LoadLe32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available)
                return Fail(error, "WAV: truncated format chunk");
            const unsigned format = LoadLe16(chunk + 8);
            out.channels = static_cast<int>(LoadLe16(chunk + 10));
            out.sampleRate = static_cast<int>(LoadLe32(chunk + 12));
            out.bitsPerSample = static_cast<int>(LoadLe16(chunk + 22));
            bool pcm = format == kFormatPcm;
            if (format == kFormatExtensible && length >= 40)
                pcm = LoadLe16(chunk + 8 + 24) == kFormatPcm; // first word of the sub-format GUID
            if (!pcm)
                return Fail(error, "WAV: not PCM");
            // A rate too large for int has turned negative and fails here too. These limits also
            // keep the frame size below from being zero.
            if (out.channels < 1 || out.channels > 2 || out.sampleRate < 8000 || out.sampleRate > 192000 ||
                (out.bitsPerSample != 8 && out.bitsPerSample != 16))
                return Fail(error, "WAV: unsupported sample layout");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(error, "WAV: samples before the format");
            const std::size_t frame = static_cast<std::size_t>(out.channels) * (out.bitsPerSample / 8);
            std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, available));
            // Drops a partial last frame: 10 bytes of 16-bit stereo become 8.
            bytes -= bytes % frame;
            if (bytes == 0)
                return Fail(error, "WAV: no samples");
            out.dataOffset = body;
            out.dataBytes = bytes;
            return true;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = body + length + (length & 1);
        // The sum is 64-bit, so a huge length cannot wrap round to an earlier position. A chunk
        // ending exactly at `size` passes and ends the loop.
        if (next > size)
            break;
        pos = static_cast<std::size_t>(next);
    }
    return Fail(error, haveFormat ? "WAV: no samples" : "WAV: no format chunk");
}
