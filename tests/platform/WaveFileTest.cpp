#include "platform/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Append16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void AppendTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

Bytes FormatChunk(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits)
{
    Bytes b;
    AppendTag(b, "fmt ");
    Append32(b, 16);
    Append16(b, format);
    Append16(b, channels);
    Append32(b, rate);
    Append32(b, rate * channels * bits / 8);
    Append16(b, channels * bits / 8);
    Append16(b, bits);
    return b;
}

Bytes Chunk(const char* tag, std::uint32_t declared, std::size_t actual)
{
    Bytes b;
    AppendTag(b, tag);
    Append32(b, declared);
    b.resize(b.size() + actual, 0x80);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes b;
    AppendTag(b, "RIFF");
    std::size_t total = 4;
    for (const Bytes& c : chunks)
        total += c.size();
    Append32(b, static_cast<std::uint32_t>(total));
    AppendTag(b, "WAVE");
    for (const Bytes& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

TEST(WaveFileTest, ReadsLayoutAndSampleRange)
{
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        int channels, rate, bits;
        std::size_t offset, bytes;
        std::int64_t ms;
        const char* reason;
    };
    const Bytes fmt16 = FormatChunk(1, 1, 22050, 16);
    const Bytes fmt8 = FormatChunk(1, 2, 11025, 8);
    const std::vector<Case> cases = {
        {"mono 16-bit", Riff({fmt16, Chunk("data", 4410, 4410)}), true, 1, 22050, 16, 44, 4410, 100, ""},
        {"stereo 8-bit", Riff({fmt8, Chunk("data", 2205, 2205)}), true, 2, 11025, 8, 44, 2204, 100, ""},
        {"other chunks skipped, odd one padded",
         Riff({Chunk("LIST", 3, 4), fmt16, Chunk("fact", 4, 4), Chunk("data", 100, 100)}), true, 1, 22050, 16,
         68, 100, 3, ""},
        {"data longer than the file is cut", Riff({fmt16, Chunk("data", 0xFFFFFFF0, 101)}), true, 1, 22050, 16,
         44, 100, 3, ""},
        {"no RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0, 0, 0, 0, 0, "RIFF"},
        {"header only", Riff({}), false, 0, 0, 0, 0, 0, 0, "no format"},
        {"format cut", [] { Bytes b = Riff({FormatChunk(1, 1, 22050, 16)}); b.resize(30); return b; }(), false, 0, 0,
         0, 0, 0, 0, "truncated format"},
        {"format claims more than the file", Riff({Chunk("fmt ", 0x7FFFFFFF, 16)}), false, 0, 0, 0, 0, 0, 0,
         "truncated format"},
        {"compressed samples", Riff({FormatChunk(2, 1, 22050, 4), Chunk("data", 10, 10)}), false, 0, 0, 0, 0, 0, 0,
         "not PCM"},
        {"24-bit samples", Riff({FormatChunk(1, 1, 22050, 24), Chunk("data", 12, 12)}), false, 0, 0, 0, 0, 0, 0,
         "unsupported"},
        {"six channels", Riff({FormatChunk(1, 6, 22050, 16), Chunk("data", 12, 12)}), false, 0, 0, 0, 0, 0, 0,
         "unsupported"},
        {"rate 0", Riff({FormatChunk(1, 1, 0, 16), Chunk("data", 12, 12)}), false, 0, 0, 0, 0, 0, 0, "unsupported"},
        {"samples before the format", Riff({Chunk("data", 10, 10), fmt16}), false, 0, 0, 0, 0, 0, 0, "before"},
        {"no data", Riff({fmt16}), false, 0, 0, 0, 0, 0, 0, "no samples"},
        {"empty data", Riff({fmt16, Chunk("data", 0, 0)}), false, 0, 0, 0, 0, 0, 0, "no samples"},
        {"half a frame", Riff({fmt16, Chunk("data", 1, 1)}), false, 0, 0, 0, 0, 0, 0, "no samples"},
        {"chunk running past the end", Riff({fmt16, Chunk("junk", 0xFFFFFFFF, 3)}), false, 0, 0, 0, 0, 0, 0,
         "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.file.size()]);
        std::memcpy(exact.get(), c.file.data(), c.file.size());
        WaveInfo info;
        std::string error;
        ASSERT_EQ(ParseWave(exact.get(), c.file.size(), info, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.bitsPerSample, c.bits);
        EXPECT_EQ(info.dataOffset, c.offset);
        EXPECT_EQ(info.dataBytes, c.bytes);
        EXPECT_EQ(info.DurationMs(), c.ms);
        EXPECT_LE(info.dataOffset + info.dataBytes, c.file.size());
    }
}

// Every sound resource id of the program has its own short WAV in resources/sounds.
TEST(WaveFileTest, EverySoundResourceIsAShortDistinctWav)
{
    std::vector<int> ids;
    for (int id = 2000; id <= 2010; ++id)
        ids.push_back(id);
    for (int id = 29000; id <= 29015; ++id)
        ids.push_back(id);
    std::set<Bytes> seen;
    for (int id : ids) {
        SCOPED_TRACE(id);
        const std::string path = std::string(QNBE_SOURCE_DIR) + "/resources/sounds/" + std::to_string(id) + ".wav";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WaveInfo info;
        std::string error;
        ASSERT_TRUE(ParseWave(bytes.data(), bytes.size(), info, error)) << error;
        EXPECT_LE(bytes.size(), 20u * 1024);
        EXPECT_GT(info.DurationMs(), 30);
        EXPECT_LE(info.DurationMs(), 500);
        EXPECT_TRUE(seen.insert(bytes).second) << "same sound as another id";
    }
}

} // namespace
