/*
 * Tests CImageKit by building picture files in memory, decoding them and comparing each pixel with
 * a value computed from the same source picture. BMP files are assembled byte by byte here, while
 * the other formats come from the encoders in ImageFixtures.h. DecodeCases supplies one table that
 * two tests share: the first passes the right format hint, the second passes missing or wrong
 * ones, and both finish in CheckPicture. The remaining tests cover run-length bitmaps, damaged
 * files, loading from disk and access to single pixels and the alpha plane.
 */
#include "platform/CImageKit.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

// Stores the low 16 bits of v with the low byte first, as BMP headers need. The buffer must
// already reach past at + 1, because nothing here grows it.
void Put16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Little-endian like Put16: 0x00FF0000 is stored as 00 00 FF 00. Negative sizes arrive already
// cast to unsigned, so -3 is written as FD FF FF FF.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// CRC-32 as PNG chunks use it.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Works through the byte from its lowest bit. The term 0u - (c & 1) is all ones when the
        // bit is set and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFF;
}

struct Rgb {
    std::uint8_t r, g, b;
};

// A BMP file: headers for the given info-header size, then the palette (or bit masks), then the rows exactly as
// given (the caller lays them out bottom-up or top-down and pads them).
Bytes MakeBmpFile(int infoBytes, std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression,
                  const std::vector<Rgb>& palette, const std::vector<std::uint32_t>& masks, const Bytes& rows)
{
    // The 12-byte header differs in more than its length: its width and height are 16-bit fields,
    // its palette entries have three bytes instead of four, and it has no fields for compression
    // or colour count, so those arguments do not reach the file.
    const bool core = infoBytes == 12;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t masksAfter = (!core && infoBytes == 40) ? masks.size() * 4 : 0;
    // The pixels start right behind everything before them. A 40-byte header with three masks and
    // no palette gives 14 + 40 + 12 = 66; a 12-byte header with 16 palette entries gives 14 + 12 +
    // 48 = 74. The 124-byte header holds its masks inside itself, so they add nothing.
    const std::size_t pixelOffset = 14 + infoBytes + masksAfter + palette.size() * entry;
    Bytes b(pixelOffset, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(pixelOffset + rows.size()));
    Put32(b, 10, static_cast<std::uint32_t>(pixelOffset));
    Put32(b, 14, static_cast<std::uint32_t>(infoBytes));
    if (core) {
        Put16(b, 18, static_cast<unsigned>(width));
        Put16(b, 20, static_cast<unsigned>(height));
        Put16(b, 22, 1);
        Put16(b, 24, static_cast<unsigned>(bitCount));
    } else {
        // A negative height tells the reader that the rows run top-down. The sign is only recorded
        // here; the caller has to pass rows laid out the same way.
        Put32(b, 18, static_cast<std::uint32_t>(width));
        Put32(b, 22, static_cast<std::uint32_t>(height));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<unsigned>(bitCount));
        Put32(b, 30, compression);
        Put32(b, 34, static_cast<std::uint32_t>(rows.size()));
        Put32(b, 46, static_cast<std::uint32_t>(palette.size()));
        // The masks begin at byte 54 in both layouts: directly behind a 40-byte header, or within
        // a longer one. With the 40-byte header this space was reserved through masksAfter.
        for (std::size_t i = 0; i < masks.size(); ++i)
            Put32(b, (infoBytes == 40 ? 14 + 40 : 54) + 4 * i, masks[i]);
    }
    std::size_t at = 14 + infoBytes + masksAfter;
    for (const Rgb& c : palette) {
        // BMP palettes store blue first. The fourth byte of a four-byte entry keeps the zero from
        // the buffer's initial fill.
        b[at] = c.b;
        b[at + 1] = c.g;
        b[at + 2] = c.r;
        at += entry;
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

const std::vector<Rgb> kPalette = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128},
                                   {10, 20, 30},  {40, 50, 60},  {70, 80, 90},  {100, 110, 120},
                                   {1, 2, 3},     {4, 5, 6},     {7, 8, 9},     {200, 100, 50}};

// Palette index of pixel (x, y) in the palette pictures: every index of the palette shows up.
unsigned IndexAt(int x, int y, unsigned colours) { return static_cast<unsigned>(x * 3 + y * 5) % colours; }

// A palette picture of bitCount bits per pixel, rows bottom-up (or top-down) and padded to 4 bytes.
Bytes PaletteRows(int width, int height, int bitCount, bool topDown)
{
    // Rounds the row up to whole 32-bit units: 7 pixels of 4 bits are 28 bits, (28 + 31) / 32 = 1
    // unit, so 4 bytes. Nine 1-bit pixels also take 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    // The number of indices is bounded by both the bit depth and the 16 entries of kPalette: 2 for
    // 1 bit, 16 for 4 bits, and still 16 for 8 bits. FromPalette computes the same bound, and the
    // two must stay equal or the expected colours no longer match the rows.
    const unsigned colours = 1u << bitCount < kPalette.size() ? 1u << bitCount : kPalette.size();
    Bytes rows(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        const int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const unsigned bit = static_cast<unsigned>(x * bitCount);
            // The leftmost pixel goes into the highest bits of its byte. With 4 bits, x = 0 is
            // shifted by 4 and x = 1 by 0; with 1 bit, x = 8 opens the second byte with a shift of
            // 7. The OR lets neighbours share a byte, which relies on the rows starting as zeros.
            rows[fileRow * stride + bit / 8] |=
                static_cast<std::uint8_t>(IndexAt(x, y, colours) << (8 - bitCount - bit % 8));
        }
    }
    return rows;
}

Bytes TrueColourRows(const TestPicture& p, int bitCount, bool topDown)
{
    // A bitCount of 15 selects the 5-5-5 layout but is stored in 16 bits, so stride and pixel
    // offset must both use 16. Five such pixels fill 10 bytes, padded to 12.
    const int bits = bitCount == 15 ? 16 : bitCount;
    const std::size_t stride = (static_cast<std::size_t>(p.width) * bits + 31) / 32 * 4;
    Bytes rows(stride * p.height, 0);
    for (int y = 0; y < p.height; ++y) {
        const int fileRow = topDown ? y : p.height - 1 - y;
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            std::uint8_t* dst = &rows[fileRow * stride + static_cast<std::size_t>(x) * bits / 8];
            if (bitCount == 15) { // 5-5-5 in 16 bits
                const unsigned v = ((px[0] >> 3) << 10) | ((px[1] >> 3) << 5) | (px[2] >> 3);
                dst[0] = static_cast<std::uint8_t>(v);
                dst[1] = static_cast<std::uint8_t>(v >> 8);
            } else if (bitCount == 16) {
                // Five bits of red, six of green and five of blue, matching the masks 0xF800,
                // 0x07E0 and 0x001F that the 565 case puts into the file. Pure red becomes 31 <<
                // 11 = 0xF800.
                const unsigned v = ((px[0] >> 3) << 11) | ((px[1] >> 2) << 5) | (px[2] >> 3);
                dst[0] = static_cast<std::uint8_t>(v);
                dst[1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                // The byte order is blue, green, red, with alpha as the fourth byte at 32 bits.
                // Five 24-bit pixels take 15 bytes, leaving one byte of padding per row.
                dst[0] = px[2];
                dst[1] = px[1];
                dst[2] = px[0];
                if (bitCount == 32)
                    dst[3] = px[3];
            }
        }
    }
    return rows;
}

// Stretches a value of the given bit width to 0..255, rounding to nearest by adding half the
// divisor. For 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
std::uint8_t Scale(unsigned v, unsigned bits) { return static_cast<std::uint8_t>((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); }

// Expected pixel of a decoded picture, given the source.
using Expect = std::function<ImagePixel(int x, int y)>;

Expect Exact(const TestPicture& p, bool keepAlpha)
{
    // The picture is captured by value, so the returned function stays usable after the argument
    // is gone. Without keepAlpha the expected alpha is 255 whatever the source holds.
    return [p, keepAlpha](int x, int y) {
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        return ImagePixel{px[0], px[1], px[2], keepAlpha ? px[3] : std::uint8_t{255}};
    };
}

Expect FromPalette(unsigned bitCount)
{
    return [bitCount](int x, int y) {
        const unsigned colours = 1u << bitCount < kPalette.size() ? 1u << bitCount : kPalette.size();
        const Rgb c = kPalette[IndexAt(x, y, colours)];
        return ImagePixel{c.r, c.g, c.b, 255};
    };
}

// One row of the decoding table. The file is built by a function, so each test makes its bytes
// when it reaches the case. The hint is what Decode is told, while format is what the image must
// report afterwards; tolerance is the largest difference allowed in a single channel, and 0
// demands equality.
struct DecodeCase {
    const char* name;
    std::function<Bytes()> make;
    ImageFormat hint;
    ImageFormat format;
    int width, height;
    bool hasAlpha;
    Expect expect;
    int tolerance;
};

void CheckPicture(const CImageKit& image, const DecodeCase& c)
{
    // The size is asserted first because the loops below run over the expected size. A failed
    // ASSERT leaves only this function, so the calling test goes on to its next case.
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.AlphaIsValid(), c.hasAlpha);
    EXPECT_EQ(image.GetFormat(), c.format);
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const ImagePixel got = image.GetPixelColor(x, y);
            const ImagePixel want = c.expect(x, y);
            // The channels are promoted to int before the subtraction, so a difference may be
            // negative without wrapping. The largest one over the whole picture is kept and judged
            // once at the end.
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b),
                              std::abs(got.a - want.a)});
            // Exact cases stop at the first wrong pixel and report its position and both colours,
            // instead of flooding the log with one message per pixel.
            if (c.tolerance == 0 && !(got == want)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << ","
                              << int(got.b) << "," << int(got.a) << " instead of " << int(want.r) << ","
                              << int(want.g) << "," << int(want.b) << "," << int(want.a);
                return;
            }
        }
    }
    EXPECT_LE(worst, c.tolerance);
}

const TestPicture kColour = MakeTestPicture(5, 3, false);
const TestPicture kAlpha = MakeTestPicture(5, 3, true);
// Moves alpha into the upper half: 0 becomes 128 and 255 becomes 128 + 127 = 255. Dividing a
// premultiplied colour by alpha enlarges its rounding error, and at 128 or more an error of half a
// step grows to about one, which is the tolerance of the TIFF case using this picture.
const TestPicture kHighAlpha = [] {
    TestPicture p = MakeTestPicture(5, 3, true);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = static_cast<std::uint8_t>(128 + p.rgba[i] / 2);
    return p;
}();
// Red is copied into green and blue, so a file with a single grey channel can be compared with the
// same picture as three equal channels.
const TestPicture kGrey = [] {
    TestPicture p = MakeTestPicture(5, 3, false);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        p.rgba[i + 1] = p.rgba[i + 2] = p.rgba[i];
    return p;
}();

std::vector<DecodeCase> DecodeCases()
{
    // Predicts what is left after the low bits were dropped. A channel of 200 comes back as 206
    // from five bits (25 of 31) and as 202 from six (50 of 63), so comparing with the source
    // picture itself would fail.
    const Expect quantised565 = [](int x, int y) {
        const std::uint8_t* px = &kColour.rgba[(static_cast<std::size_t>(y) * 5 + x) * 4];
        return ImagePixel{Scale(px[0] >> 3, 5), Scale(px[1] >> 2, 6), Scale(px[2] >> 3, 5), 255};
    };
    const Expect quantised555 = [](int x, int y) {
        const std::uint8_t* px = &kColour.rgba[(static_cast<std::size_t>(y) * 5 + x) * 4];
        return ImagePixel{Scale(px[0] >> 3, 5), Scale(px[1] >> 3, 5), Scale(px[2] >> 3, 5), 255};
    };
    const Expect opaqueBlack = [](int, int) { return ImagePixel{0, 0, 0, 255}; };
    // Tolerance follows the encoding: 8 for the JPEG files, which are lossy, 1 for TIFF with
    // alpha, and 0 elsewhere. The 16-bit PNG and the 12-bit JPEG-2000 file must also return to the
    // exact 8-bit source values.
    return {
        {"bmp 24-bit bottom-up", [] { return MakeBmpFile(40, 5, 3, 24, 0, {}, {}, TrueColourRows(kColour, 24, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, Exact(kColour, false), 0},
        {"bmp 24-bit top-down", [] { return MakeBmpFile(40, 5, -3, 24, 0, {}, {}, TrueColourRows(kColour, 24, true)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, Exact(kColour, false), 0},
        {"bmp 32-bit with alpha", [] { return MakeBmpFile(40, 5, 3, 32, 0, {}, {}, TrueColourRows(kAlpha, 32, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, true, Exact(kAlpha, true), 0},
        {"bmp 32-bit fourth byte all 0 is opaque",
         [] {
             // A 32-bit BMP whose fourth bytes are all zero is taken to have no alpha. Read
             // literally, the whole picture would be invisible, so the case expects alpha 255 and
             // AlphaIsValid to be false.
             TestPicture p = kColour;
             for (std::size_t i = 3; i < p.rgba.size(); i += 4)
                 p.rgba[i] = 0;
             return MakeBmpFile(40, 5, 3, 32, 0, {}, {}, TrueColourRows(p, 32, false));
         },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, Exact(kColour, false), 0},
        {"bmp v5 header with alpha mask",
         [] {
             // Compression 3 announces bit masks, and the fourth mask assigns the top byte to
             // alpha. With the 124-byte header all four masks sit inside the header.
             return MakeBmpFile(124, 5, 3, 32, 3, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                TrueColourRows(kAlpha, 32, false));
         },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, true, Exact(kAlpha, true), 0},
        {"bmp 16-bit 565 bit fields",
         [] { return MakeBmpFile(40, 5, 3, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, TrueColourRows(kColour, 16, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, quantised565, 0},
        {"bmp 16-bit without bit-field compression is 5-5-5 whatever the header's masks",
         [] { return MakeBmpFile(124, 5, 3, 16, 0, {}, {0xF800, 0x07E0, 0x001F}, TrueColourRows(kColour, 15, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, quantised555, 0},
        {"bmp 8-bit palette", [] { return MakeBmpFile(40, 5, 3, 8, 0, kPalette, {}, PaletteRows(5, 3, 8, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, FromPalette(8), 0},
        {"bmp 4-bit palette, odd width", [] { return MakeBmpFile(40, 7, 3, 4, 0, kPalette, {}, PaletteRows(7, 3, 4, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 7, 3, false, FromPalette(4), 0},
        {"bmp 1-bit palette, 9 wide",
         [] { return MakeBmpFile(40, 9, 2, 1, 0, {kPalette[0], kPalette[1]}, {}, PaletteRows(9, 2, 1, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 9, 2, false, FromPalette(1), 0},
        {"bmp core header 8-bit", [] { return MakeBmpFile(12, 5, 3, 8, 0, kPalette, {}, PaletteRows(5, 3, 8, false)); },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, FromPalette(8), 0},
        {"bmp 8-bit index past a short palette is black",
         [] {
             // Only the size of these rows is used: 3 rows of 8 bytes. Every byte is then 0xEE, an
             // index with no entry behind it because the file carries no palette at all.
             Bytes rows = PaletteRows(5, 3, 8, false);
             return MakeBmpFile(40, 5, 3, 8, 0, {}, {}, Bytes(rows.size(), 0xEE));
         },
         ImageFormat::Bmp, ImageFormat::Bmp, 5, 3, false, opaqueBlack, 0},
        {"png rgba", [] { return EncodePng(kAlpha, 4); }, ImageFormat::Png, ImageFormat::Png, 5, 3, true,
         Exact(kAlpha, true), 0},
        {"png rgb", [] { return EncodePng(kColour, 3); }, ImageFormat::Png, ImageFormat::Png, 5, 3, false,
         Exact(kColour, false), 0},
        {"png grey", [] { return EncodePng(kGrey, 1); }, ImageFormat::Png, ImageFormat::Png, 5, 3, false,
         Exact(kGrey, false), 0},
        {"png palette with transparent entries",
         [] {
             Bytes indices(15);
             for (std::size_t i = 0; i < indices.size(); ++i)
                 indices[i] = static_cast<std::uint8_t>(i % 3);
             // The alpha list covers only the first two of the three palette entries. The third
             // has no value of its own and must come out opaque, as the expected colours below
             // show.
             return EncodePngPalette(5, 3, indices, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128});
         },
         ImageFormat::Png, ImageFormat::Png, 5, 3, true,
         [](int x, int y) {
             // Repeats the index rule used for the file: pixel number y * 5 + x, modulo 3. Pixel
             // (1, 1) is number 6 and so takes entry 0, the fully transparent red.
             const ImagePixel colours[] = {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}};
             return colours[(y * 5 + x) % 3];
         },
         0},
        {"png 16-bit rgb", [] { return EncodePng16(kColour); }, ImageFormat::Png, ImageFormat::Png, 5, 3, false,
         Exact(kColour, false), 0},
        {"jpeg cmyk (Adobe, inverted)",
         [] {
             // Inverted CMYK as Adobe writes it: the stored values are 255 - C, ... and RGB = stored C x K / 255.
             Bytes cmyk;
             for (std::size_t i = 0; i < kColour.rgba.size(); i += 4) {
                 // With the stored K at 255, the product C x K / 255 is just C, so the source's
                 // red, green and blue can be stored directly as the first three channels.
                 cmyk.insert(cmyk.end(), {kColour.rgba[i], kColour.rgba[i + 1], kColour.rgba[i + 2], 255});
             }
             return EncodeJpegCmyk(5, 3, cmyk);
         },
         ImageFormat::Jpeg, ImageFormat::Jpeg, 5, 3, false, Exact(kColour, false), 8},
        {"jpeg baseline", [] { return EncodeJpeg(kColour); }, ImageFormat::Jpeg, ImageFormat::Jpeg, 5, 3, false,
         Exact(kColour, false), 8},
        {"jpeg progressive", [] { return EncodeJpeg(kColour, true); }, ImageFormat::Jpeg, ImageFormat::Jpeg, 5, 3,
         false, Exact(kColour, false), 8},
        {"tiff rgb lzw", [] { return EncodeTiff(kColour, false); }, ImageFormat::Tiff, ImageFormat::Tiff, 5, 3, false,
         Exact(kColour, false), 0},
        // libtiff multiplies colour by alpha: colours come back within rounding where alpha is high enough.
        {"tiff rgba", [] { return EncodeTiff(kHighAlpha, true); }, ImageFormat::Tiff, ImageFormat::Tiff, 5, 3, true,
         Exact(kHighAlpha, true), 1},
        {"jp2 rgb", [] { return EncodeJpeg2000(kColour, 3, true); }, ImageFormat::Jp2, ImageFormat::Jp2, 5, 3, false,
         Exact(kColour, false), 0},
        {"jp2 grey", [] { return EncodeJpeg2000(kGrey, 1, true); }, ImageFormat::Jp2, ImageFormat::Jp2, 5, 3, false,
         Exact(kGrey, false), 0},
        {"jp2 12-bit rgb", [] { return EncodeJpeg2000(kColour, 3, true, 12); }, ImageFormat::Jp2, ImageFormat::Jp2,
         5, 3, false, Exact(kColour, false), 0},
        {"j2k codestream rgba", [] { return EncodeJpeg2000(kAlpha, 4, false); }, ImageFormat::J2k, ImageFormat::J2k,
         5, 3, true, Exact(kAlpha, true), 0},
    };
}

TEST(CImageKitTest, DecodesEachFormat)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        CImageKit image;
        ASSERT_EQ(image.Decode(bytes.data(), bytes.size(), c.hint), 1) << image.GetLastError();
        // Success must also leave the error text empty, so callers can rely on it to tell the
        // outcomes apart.
        EXPECT_EQ(image.GetLastError(), "");
        CheckPicture(image, c);
    }
}

TEST(CImageKitTest, RecognisesTheFormatWhenTheHintIsWrongOrMissing)
{
    // Every file is tried with each of these hints, so for BMP and PNG files one of the three
    // happens to be right. CheckPicture compares GetFormat with the real format, which shows that
    // the content decides and not the hint.
    const ImageFormat hints[] = {ImageFormat::Unknown, ImageFormat::Bmp, ImageFormat::Png};
    for (const DecodeCase& c : DecodeCases()) {
        const Bytes bytes = c.make();
        EXPECT_EQ(CImageKit::DetectFormat(bytes.data(), bytes.size()), c.format) << c.name;
        for (ImageFormat hint : hints) {
            SCOPED_TRACE(std::string(c.name) + " with hint " + std::to_string(static_cast<int>(hint)));
            CImageKit image;
            ASSERT_EQ(image.Decode(bytes.data(), bytes.size(), hint), 1) << image.GetLastError();
            CheckPicture(image, c);
        }
    }
}

// RLE pictures written by hand: runs, literal runs with padding, end of line, a move, runs past the right edge.
TEST(CImageKitTest, DecodesRunLengthBitmaps)
{
    // The data holds raw run-length commands, which fill the picture from the bottom row upwards,
    // while rowsFromTop is written as the picture is seen. The last string therefore belongs to
    // the first commands.
    struct Case {
        const char* name;
        int bitCount;
        Bytes data;
        std::vector<std::string> rowsFromTop; // palette index per pixel as hex digits
    };
    // A pair is a count and a value. A count of 0 makes the second byte a command: 0 ends the row,
    // 1 ends the picture, 2 moves by the next two bytes, and 3 or more starts that many literal
    // pixels, padded to an even number of bytes. In 4-bit data a run alternates between the two
    // halves of its byte, so 5, 0x12 draws 1 2 1 2 1. The run of nine 7s fills the six columns and
    // its last three pixels are dropped.
    const std::vector<Case> cases = {
        {"rle8 runs and literals", 8,
         {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, // bottom row: 1 1 1 then literal 2 3 4 (padded)
          2, 5, 0, 2, 2, 0, 1, 6, 0, 1}, // row 1: 5 5, move 2 right, 6 (left of it stays 0), end
         {"000000", "000000", "550060", "111234"}},
        {"rle8 run past the right edge is cut", 8, {9, 7, 0, 0, 1, 3, 0, 1}, {"000000", "000000", "300000", "777777"}},
        {"rle4 runs and literals", 4, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {"000000", "000000", "345000", "121210"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compression 1 marks 8-bit run-length data and 2 marks the 4-bit kind, so the value must
        // agree with the bit count.
        const Bytes file = MakeBmpFile(40, 6, 4, c.bitCount, c.bitCount == 8 ? 1 : 2, kPalette, {}, c.data);
        CImageKit image;
        ASSERT_EQ(image.Decode(file.data(), file.size(), ImageFormat::Bmp), 1) << image.GetLastError();
        ASSERT_EQ(image.GetWidth(), 6);
        ASSERT_EQ(image.GetHeight(), 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const unsigned index = static_cast<unsigned>(std::stoi(c.rowsFromTop[y].substr(x, 1), nullptr, 16));
                const Rgb want = kPalette[index];
                EXPECT_EQ(image.GetPixelColor(x, y), (ImagePixel{want.r, want.g, want.b, 255}))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// Damaged and hostile files: each fails with a reason, leaves the image empty and reads nothing outside the
// buffer (the sanitizer build checks that). The data is copied into a buffer of exactly its size.
TEST(CImageKitTest, RefusesDamagedFiles)
{
    const Bytes bmp = MakeBmpFile(40, 5, 3, 24, 0, {}, {}, TrueColourRows(kColour, 24, false));
    // Takes the file by value and returns the changed copy, so the good original can serve many
    // cases and calls can be nested to change two fields. Values are written little-endian, which
    // suits BMP only; two-byte fields need bytes = 2 to leave the next field alone.
    auto patched = [](Bytes b, std::size_t at, std::uint32_t v, int bytes = 4) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    const Bytes png = EncodePng(kAlpha, 4);
    const Bytes jpeg = EncodeJpeg(kColour);
    const Bytes tiff = EncodeTiff(kColour, false);
    const Bytes jp2 = EncodeJpeg2000(kColour, 3, true);
    const Bytes j2k = EncodeJpeg2000(kColour, 3, false);
    // One pixel wider than the limit and only one row high, so the side length alone has to cause
    // the refusal while the file stays small.
    const Bytes bigPng = EncodePng(MakeTestPicture(CImageKit::kMaxSide + 1, 1, false), 1);
    const Bytes bigJpeg = EncodeJpeg(MakeTestPicture(CImageKit::kMaxSide + 1, 1, false));
    Bytes pngBadCrc = png;
    // Offset 29 is 8 bytes of signature, 8 of chunk length and type, and 13 of header data. Only
    // the stored checksum changes, so the header itself still reads correctly.
    pngBadCrc[29] ^= 0xFF; // a byte of the header chunk's CRC
    Bytes pngBadPixels = png;
    pngBadPixels[png.size() / 2] ^= 0x55;
    // The first stream simply stops after a run, without the closing 0, 1. The second promises six
    // literal pixels and delivers two.
    const Bytes rle8NoEnd = MakeBmpFile(40, 6, 4, 8, 1, kPalette, {}, {3, 1, 0, 0, 2, 2});
    const Bytes rle8CutLiteral = MakeBmpFile(40, 6, 4, 8, 1, kPalette, {}, {0, 6, 1, 2});

    struct Case {
        const char* name;
        Bytes data;
        ImageFormat hint;
        const char* reason; // part of the error text
    };
    // Several values sit close to a limit. 8192 x 8193 is 67,117,056 pixels, just over 64 x 1024 x
    // 1024 = 67,108,864, although both sides are allowed. 4000 x 4000 is within the limits, so
    // there the absent rows must be the reason. Height 0x80000000 has no positive counterpart in
    // 32 bits and cannot simply be negated. Cutting 5 bytes from the rows removes one byte of
    // padding and four of pixels.
    const std::vector<Case> cases = {
        {"empty", {}, ImageFormat::Bmp, "no image data"},
        {"unknown bytes", {'h', 'e', 'l', 'l', 'o'}, ImageFormat::Unknown, "unknown image format"},
        {"bmp signature only", cut(bmp, 2), ImageFormat::Bmp, "too short"},
        {"bmp header cut", cut(bmp, 30), ImageFormat::Bmp, "truncated header"},
        {"bmp rows cut", cut(bmp, bmp.size() - 5), ImageFormat::Bmp, "truncated pixel data"},
        {"bmp last row without its padding", cut(bmp, bmp.size() - 1), ImageFormat::Unknown, ""},
        {"bmp pixel offset past the end", patched(bmp, 10, 0x7FFFFFF0), ImageFormat::Bmp, "outside the file"},
        {"bmp pixel offset inside the header", patched(bmp, 10, 20), ImageFormat::Bmp, "outside the file"},
        {"bmp header size too large", patched(bmp, 14, 200), ImageFormat::Bmp, "truncated header"},
        {"bmp header size unknown", patched(bmp, 14, 30), ImageFormat::Bmp, "unsupported header"},
        {"bmp 7 bits per pixel", patched(bmp, 28, 7, 2), ImageFormat::Bmp, "bit count"},
        {"bmp jpeg compression", patched(bmp, 30, 4), ImageFormat::Bmp, "compression"},
        {"bmp zero height", patched(bmp, 22, 0), ImageFormat::Bmp, "empty picture"},
        {"bmp negative width", patched(bmp, 18, 0xFFFFFFFB), ImageFormat::Bmp, "empty picture"},
        {"bmp most negative height", patched(bmp, 22, 0x80000000), ImageFormat::Bmp, "too large"},
        {"bmp 20000 x 20000", patched(patched(bmp, 18, 20000), 22, 20000), ImageFormat::Bmp, "too large"},
        {"bmp 8192 x 8193 (over 64 megapixels)", patched(patched(bmp, 18, 8192), 22, 8193), ImageFormat::Bmp,
         "too large"},
        {"bmp 4000 x 4000 without its rows", patched(patched(bmp, 18, 4000), 22, 4000), ImageFormat::Bmp,
         "truncated pixel data"},
        {"bmp rle top-down", patched(rle8NoEnd, 22, static_cast<std::uint32_t>(-4)), ImageFormat::Bmp, "top-down"},
        {"bmp rle without its end", rle8NoEnd, ImageFormat::Bmp, "truncated RLE"},
        {"bmp rle literal cut", rle8CutLiteral, ImageFormat::Bmp, "truncated RLE"},
        {"png signature only", cut(png, 8), ImageFormat::Png, "PNG"},
        {"png half", cut(png, png.size() / 2), ImageFormat::Png, "PNG"},
        {"png without its end chunk", cut(png, png.size() - 12), ImageFormat::Png, "PNG"},
        {"png broken header crc", pngBadCrc, ImageFormat::Png, "PNG"},
        {"png broken pixel data", pngBadPixels, ImageFormat::Png, "PNG"},
        {"png wider than 16384", bigPng, ImageFormat::Png, "PNG"},
        {"png header of 16000 x 4000 without its rows", [&] {
             // The header of a small RGBA file with its size patched (and the chunk's CRC made to match).
             Bytes b = cut(png, 33);
             // PNG numbers are big-endian, so the patched helper does not fit. 16000 is 0x3E80 and
             // is stored as 00 00 3E 80, with the width at offset 16 and the height at 20.
             for (int i = 0; i < 4; ++i) {
                 b[16 + i] = static_cast<std::uint8_t>(16000 >> (24 - 8 * i));
                 b[20 + i] = static_cast<std::uint8_t>(4000 >> (24 - 8 * i));
             }
             // Computes the checksum over n bytes starting at the chunk type, then inserts it
             // directly behind them, high byte first. The chunk's length field lies before from
             // and is not part of the sum.
             auto putCrc = [&](std::size_t from, std::size_t n) {
                 const std::uint32_t crc = Crc32(&b[from], n);
                 for (int i = 0; i < 4; ++i)
                     b.insert(b.begin() + static_cast<long>(from + n) + i,
                              static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
             };
             // Drops the old checksum so that the new one can be inserted in its place. The 17
             // bytes from offset 12 are the type and the 13 bytes of header data, ending at 29.
             // With a valid checksum and 64,000,000 pixels, just under the limit, the file gets
             // past the header checks and fails for its missing data.
             b.resize(29);
             putCrc(12, 17);
             // Then a data chunk of two bytes, far too little for 16000 x 4000 pixels.
             const std::uint8_t idat[] = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C};
             b.insert(b.end(), std::begin(idat), std::end(idat));
             // The header chunk now ends at 33 and the new chunk's length takes four bytes, so its
             // type starts at 37. Six bytes cover the type and the two data bytes.
             putCrc(37, 6);
             return b;
         }(), ImageFormat::Png, "truncated image data"},
        {"jpeg header only", cut(jpeg, 20), ImageFormat::Jpeg, "JPEG"},
        {"jpeg half", cut(jpeg, jpeg.size() / 2), ImageFormat::Jpeg, "JPEG"},
        {"jpeg without its end", cut(jpeg, jpeg.size() - 2), ImageFormat::Jpeg, "JPEG"},
        {"jpeg wider than 16384", bigJpeg, ImageFormat::Jpeg, "too large"},
        {"tiff header only", cut(tiff, 8), ImageFormat::Tiff, "TIFF"},
        {"tiff half", cut(tiff, tiff.size() / 2), ImageFormat::Tiff, "TIFF"},
        {"tiff directory cut", cut(tiff, tiff.size() - 10), ImageFormat::Tiff, "TIFF"},
        {"jp2 boxes only", cut(jp2, 40), ImageFormat::Jp2, "JPEG-2000"},
        {"jp2 half", cut(jp2, jp2.size() / 2), ImageFormat::Jp2, "JPEG-2000"},
        {"j2k half", cut(j2k, j2k.size() / 2), ImageFormat::J2k, "JPEG-2000"},
        {"j2k without its end marker", cut(j2k, j2k.size() - 2), ImageFormat::J2k, "JPEG-2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A heap buffer of exactly the data's size, so that a read past it is caught.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.data.size() + (c.data.empty() ? 1 : 0)]);
        // The empty case has no data to copy and is passed to Decode as a null pointer with size
        // 0, which must be refused like any other bad input.
        if (!c.data.empty())
            std::memcpy(exact.get(), c.data.data(), c.data.size());
        CImageKit image;
        const int result = image.Decode(c.data.empty() ? nullptr : exact.get(), c.data.size(), c.hint);
        // This is the one entry in the table that must succeed. It is picked out by its name, so
        // the text here and in the table have to change together; its empty reason is never
        // compared.
        if (std::string(c.name) == "bmp last row without its padding") {
            // A last row that lacks only its padding is still whole.
            EXPECT_EQ(result, 1) << image.GetLastError();
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetBits(), nullptr);
        // Only a part of the message is compared, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(image.GetLastError().find(c.reason), std::string::npos) << image.GetLastError();
    }
}

TEST(CImageKitTest, LoadsRegularFilesOnly)
{
    const std::string folder = MakeTempFolder();
    const Bytes png = EncodePng(kAlpha, 4);
    const std::string picture = folder + "/border1.bmp"; // a PNG under a wrong name still loads
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before Load opens it.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
    const std::string empty = folder + "/empty.png";
    std::ofstream(empty, std::ios::binary).flush();
    const std::string fifo = folder + "/fifo.png";
    // Opening a FIFO for reading normally waits until a writer appears, and none does here. Load
    // has to turn it away without blocking, or the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    CImageKit image;
    ASSERT_EQ(image.Load(picture, ImageFormat::Bmp), 1) << image.GetLastError();
    EXPECT_EQ(image.GetFormat(), ImageFormat::Png);
    EXPECT_EQ(image.GetWidth(), 5);

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case failures[] = {{folder + "/missing.png", "cannot open"},
                             {folder, "no regular file"},
                             {fifo, "no regular file"},
                             {empty, "is empty"}};
    // The same image is used throughout, so the first failing load meets the picture loaded above
    // and has to clear it.
    for (const Case& c : failures) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(image.Load(c.path, ImageFormat::Png), 0);
        EXPECT_FALSE(image.IsValid()); // a failed load leaves the image empty
        EXPECT_NE(image.GetLastError().find(c.reason), std::string::npos) << image.GetLastError();
    }
    std::filesystem::remove_all(folder);
}

TEST(CImageKitTest, PixelAndAlphaAccess)
{
    CImageKit image;
    ASSERT_EQ(image.CreateFromRgba(kAlpha.width, kAlpha.height, kAlpha.rgba.data(), true), 1);
    const ImagePixel zero{};
    // Each coordinate is tried one step outside its range on both sides, and then the smallest
    // int. That value is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {-2147483647 - 1, 0}}) {
        EXPECT_EQ(image.GetPixelColor(x, y), zero);
        EXPECT_EQ(image.AlphaGet(x, y), 0);
        image.AlphaSet(x, y, 1); // ignored
    }
    // Pixel (4, 2) is the last one: (2 * 5 + 4) * 4 + 3 = 59 is the final byte of the 60-byte
    // buffer, so a wrong stride or offset would show here.
    EXPECT_EQ(image.AlphaGet(4, 2), kAlpha.rgba[(2 * 5 + 4) * 4 + 3]);
    image.AlphaSet(4, 2, 77);
    EXPECT_EQ(image.GetPixelColor(4, 2).a, 77);

    std::vector<std::uint8_t> plane = image.AlphaGetPlane();
    ASSERT_EQ(plane.size(), 15u);
    EXPECT_EQ(plane[2 * 5 + 4], 77);
    for (auto& a : plane)
        a = static_cast<std::uint8_t>(255 - a);
    // Inverting turns the 77 set above into 178, which proves that the plane is written back in
    // the same row order in which it was read.
    EXPECT_EQ(image.AlphaSetPlane(plane), 1);
    EXPECT_EQ(image.AlphaGet(4, 2), 255 - 77);
    EXPECT_EQ(image.GetPixelColor(4, 2).r, kAlpha.rgba[(2 * 5 + 4) * 4]); // colour untouched
    // The plane must have exactly one value per pixel. One too few and one too many are both
    // refused, rather than filled up or cut.
    EXPECT_EQ(image.AlphaSetPlane(std::vector<std::uint8_t>(14)), 0);
    EXPECT_EQ(image.AlphaSetPlane(std::vector<std::uint8_t>(16)), 0);

    // Copies are independent pictures.
    CImageKit copy = image;
    copy.AlphaSet(0, 0, 9);
    EXPECT_NE(image.AlphaGet(0, 0), 9);
    CImageKit assigned;
    assigned = copy;
    EXPECT_EQ(assigned.AlphaGet(0, 0), 9);
    EXPECT_TRUE(assigned.AlphaIsValid());

    assigned.Destroy();
    EXPECT_FALSE(assigned.IsValid());
    EXPECT_EQ(assigned.GetWidth(), 0);
    EXPECT_TRUE(assigned.AlphaGetPlane().empty());
    // An empty plane matches the zero pixels of a destroyed image, yet the call still reports
    // failure because there is no picture to change.
    EXPECT_EQ(assigned.AlphaSetPlane({}), 0);

    EXPECT_EQ(image.CreateFromRgba(0, 3, kAlpha.rgba.data(), false), 0);
    // The buffer holds only 15 pixels, far fewer than this width asks for, so the size has to be
    // refused before any pixel is read. The image held a picture until these two calls, and a
    // failed creation leaves it empty.
    EXPECT_EQ(image.CreateFromRgba(CImageKit::kMaxSide + 1, 1, kAlpha.rgba.data(), false), 0);
    EXPECT_FALSE(image.IsValid());
}

} // namespace
