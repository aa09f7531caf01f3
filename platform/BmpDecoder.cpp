// Our own reader of Windows bitmap files: the file header, a core (12-byte) or info (40 to 124-byte) header,
// palettes of 1, 4 and 8-bit pictures, 16 and 32-bit pictures with or without bit masks, 24-bit pictures, RLE8
// and RLE4 compression, bottom-up and top-down rows. Every field is checked against the file's length before it
// is used, so a damaged file fails instead of reading past the buffer.
#include "platform/ImageDecoders.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

enum : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// One colour channel taken out of a pixel word by its mask and scaled to 0-255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    std::uint8_t Get(std::uint32_t v) const
    {
        if (max == 0)
            return 0;
        const std::uint64_t value = (v & mask) >> shift;
        return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
    }
};

struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows from the top
    unsigned bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool haveMasks = false;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 4;
};

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

bool ReadHeader(const std::uint8_t* data, std::size_t size, BmpHeader& h, std::string& error)
{
    if (size < kFileHeaderBytes + 4)
        return Fail(error, "BMP: file too short");
    if (data[0] != 'B' || data[1] != 'M')
        return Fail(error, "BMP: no bitmap signature");
    const std::uint32_t infoBytes = LoadLe32(data + kFileHeaderBytes);
    if (infoBytes > size - kFileHeaderBytes)
        return Fail(error, "BMP: truncated header");
    const std::uint8_t* info = data + kFileHeaderBytes;
    if (infoBytes == 12) {
        h.width = LoadLe16(info + 4);
        h.height = LoadLe16(info + 6);
        h.bitCount = LoadLe16(info + 10);
        h.paletteEntryBytes = 3;
        h.paletteOffset = kFileHeaderBytes + 12;
        return true;
    }
    if (infoBytes < 40 || infoBytes > 124)
        return Fail(error, "BMP: unsupported header");
    h.width = static_cast<std::int32_t>(LoadLe32(info + 4));
    h.height = static_cast<std::int32_t>(LoadLe32(info + 8));
    h.bitCount = LoadLe16(info + 14);
    h.compression = LoadLe32(info + 16);
    h.colorsUsed = LoadLe32(info + 32);
    std::size_t next = kFileHeaderBytes + infoBytes;
    if (infoBytes == 64 && h.compression > kBiRle4)
        return Fail(error, "BMP: unsupported compression"); // OS/2 codings share these numbers
    if (infoBytes >= 52) {
        for (int i = 0; i < 3; ++i)
            h.masks[i] = LoadLe32(info + 40 + 4 * static_cast<std::size_t>(i));
        if (infoBytes >= 56)
            h.masks[3] = LoadLe32(info + 52);
        h.haveMasks = true;
    } else if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        // A 40-byte header keeps its masks right behind it.
        const std::size_t count = h.compression == kBiAlphaBitfields ? 4 : 3;
        if (size - next < 4 * count)
            return Fail(error, "BMP: truncated bit masks");
        for (std::size_t i = 0; i < count; ++i)
            h.masks[i] = LoadLe32(data + next + 4 * i);
        next += 4 * count;
        h.haveMasks = true;
    }
    h.paletteOffset = next;
    return true;
}

bool CheckHeader(const BmpHeader& h, std::string& error)
{
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(error, "BMP: unsupported bit count");
    }
    switch (h.compression) {
    case kBiRgb: break;
    case kBiRle8:
        if (h.bitCount != 8)
            return Fail(error, "BMP: RLE8 needs 8 bits per pixel");
        break;
    case kBiRle4:
        if (h.bitCount != 4)
            return Fail(error, "BMP: RLE4 needs 4 bits per pixel");
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (h.bitCount != 16 && h.bitCount != 32)
            return Fail(error, "BMP: bit masks need 16 or 32 bits per pixel");
        break;
    default: return Fail(error, "BMP: unsupported compression");
    }
    if (h.width <= 0 || h.height == 0)
        return Fail(error, "BMP: empty picture");
    if (h.height < 0 && (h.compression == kBiRle8 || h.compression == kBiRle4))
        return Fail(error, "BMP: compressed pictures cannot be stored top-down");
    return true;
}

using Palette = std::array<std::array<std::uint8_t, 3>, 256>; // red, green, blue; unused entries black

void ReadPalette(const std::uint8_t* data, std::size_t size, std::size_t pixelOffset, const BmpHeader& h,
                 Palette& palette)
{
    for (auto& entry : palette)
        entry = {0, 0, 0};
    if (h.bitCount > 8)
        return;
    std::size_t count = std::size_t{1} << h.bitCount;
    if (h.colorsUsed != 0 && h.colorsUsed < count)
        count = h.colorsUsed;
    // The palette ends where the pixels begin and never past the file; indices beyond it stay black.
    const std::size_t end = std::min(size, pixelOffset);
    if (h.paletteOffset >= end)
        return;
    count = std::min(count, (end - h.paletteOffset) / h.paletteEntryBytes);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + h.paletteOffset + i * h.paletteEntryBytes;
        palette[i] = {p[2], p[1], p[0]};
    }
}

void PutIndex(DecodedImage& out, std::size_t row, std::size_t x, unsigned index, const Palette& palette)
{
    std::uint8_t* px = &out.rgba[(row * static_cast<std::size_t>(out.width) + x) * 4];
    px[0] = palette[index][0];
    px[1] = palette[index][1];
    px[2] = palette[index][2];
    px[3] = 255;
}

bool DecodeRle(const std::uint8_t* p, const std::uint8_t* end, bool fourBit, const Palette& palette,
               DecodedImage& out, std::string& error)
{
    const std::size_t width = static_cast<std::size_t>(out.width);
    const std::size_t height = static_cast<std::size_t>(out.height);
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t x = 0; x < width; ++x)
            PutIndex(out, row, x, 0, palette);
    // x and y count from the bottom-left corner; both are clamped so that runs past the edge are dropped.
    std::size_t x = 0;
    std::size_t y = 0;
    auto put = [&](unsigned index) {
        if (x < width && y < height)
            PutIndex(out, height - 1 - y, x, index, palette);
        if (x < width)
            ++x;
    };
    while (y < height) {
        if (end - p < 2)
            return Fail(error, "BMP: truncated RLE data");
        const unsigned count = p[0];
        const unsigned value = p[1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(fourBit ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // move right and up
            if (end - p < 2)
                return Fail(error, "BMP: truncated RLE data");
            x = std::min(width, x + p[0]);
            y = std::min(height, y + p[1]);
            p += 2;
        } else { // literal pixels, padded to an even number of bytes
            const std::size_t bytes = fourBit ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (static_cast<std::size_t>(end - p) < bytes)
                return Fail(error, "BMP: truncated RLE data");
            for (unsigned i = 0; i < value; ++i)
                put(fourBit ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            p += std::min(padded, static_cast<std::size_t>(end - p));
        }
    }
    return true;
}

} // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error)
{
    BmpHeader h;
    if (!ReadHeader(data, size, h, error) || !CheckHeader(h, error))
        return false;
    const std::size_t pixelOffset = LoadLe32(data + 10);
    if (pixelOffset < h.paletteOffset || pixelOffset >= size)
        return Fail(error, "BMP: pixel data outside the file");
    const bool topDown = h.height < 0;
    const std::uint64_t width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t height = static_cast<std::uint64_t>(topDown ? -h.height : h.height);
    if (!CheckImageSize(width, height, error))
        return false;
    const std::uint8_t* pixels = data + pixelOffset;
    const std::size_t available = size - pixelOffset;

    const std::uint64_t rowBits = width * h.bitCount;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const bool compressed = h.compression == kBiRle8 || h.compression == kBiRle4;
    // Uncompressed rows must all be there (the last one may lack its padding) before anything is allocated.
    if (!compressed && stride * (height - 1) + (rowBits + 7) / 8 > available)
        return Fail(error, "BMP: truncated pixel data");
    if (!AllocateDecodedImage(width, height, out, error))
        return false;

    Palette palette;
    ReadPalette(data, size, pixelOffset, h, palette);
    if (compressed)
        return DecodeRle(pixels, pixels + available, h.compression == kBiRle4, palette, out, error);

    Channel red, green, blue, alpha;
    if (h.bitCount == 16 || h.bitCount == 32) {
        // Masks count only with a bit-field compression; plain pictures have fixed layouts.
        if (h.haveMasks && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
            red = Channel(h.masks[0]);
            green = Channel(h.masks[1]);
            blue = Channel(h.masks[2]);
            alpha = Channel(h.masks[3]);
        } else if (h.bitCount == 16) {
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        } else {
            red = Channel(0x00FF0000);
            green = Channel(0x0000FF00);
            blue = Channel(0x000000FF);
            alpha = Channel(0xFF000000);
        }
    }

    bool anyAlpha = false;
    for (std::uint64_t r = 0; r < height; ++r) {
        const std::uint8_t* src = pixels + r * stride;
        const std::size_t row = static_cast<std::size_t>(topDown ? r : height - 1 - r);
        std::uint8_t* dst = &out.rgba[row * width * 4];
        for (std::uint64_t x = 0; x < width; ++x, dst += 4) {
            switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::uint64_t bit = x * h.bitCount;
                const unsigned byte = src[bit / 8];
                const unsigned index = (byte >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
                std::memcpy(dst, palette[index].data(), 3);
                dst[3] = 255;
                break;
            }
            case 24:
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3];
                dst[3] = 255;
                break;
            default: {
                const std::uint32_t v = h.bitCount == 16 ? LoadLe16(src + x * 2) : LoadLe32(src + x * 4);
                dst[0] = red.Get(v);
                dst[1] = green.Get(v);
                dst[2] = blue.Get(v);
                dst[3] = alpha.mask != 0 ? alpha.Get(v) : 255;
                anyAlpha = anyAlpha || dst[3] != 0;
                break;
            }
            }
        }
    }
    if (alpha.mask != 0) {
        // Many writers leave the fourth byte 0: a picture whose alpha is zero everywhere is opaque.
        out.hasAlpha = anyAlpha;
        if (!anyAlpha)
            for (std::size_t i = 3; i < out.rgba.size(); i += 4)
                out.rgba[i] = 255;
    }
    return true;
}
