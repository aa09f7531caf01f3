// TIFF through libtiff, read from memory through client procedures. The first picture of the file is decoded by
// libtiff's RGBA reader, which knows every photometric interpretation and layout; errors and warnings go to our
// handlers instead of standard error.
#include "platform/CImageKit.h"
#include "platform/ImageDecoders.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Reading state for one decode, passed to libtiff both as the client handle and as the handlers'
// user data. `pos` may lie beyond `size`; `message` keeps the first error, and an empty one means
// none so far.
struct TiffSource {
    const std::uint8_t* data;
    std::size_t size;
    std::uint64_t pos;
    char message[256];
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t length)
{
    auto* src = static_cast<TiffSource*>(handle);
    if (length <= 0 || src->pos >= src->size)
        return 0;
    // Cut to what is left: at position 90 of 100 bytes, a request for 64 copies 10. The check
    // above keeps the subtraction from wrapping.
    const std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(length), src->size - src->pos);
    std::memcpy(buffer, src->data + src->pos, n);
    src->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* src = static_cast<TiffSource*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = src->pos;
    else if (whence == SEEK_END)
        base = src->size;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // libtiff passes negative moves as huge unsigned values; anything past 2^62 is refused.
    if (offset > (std::uint64_t{1} << 62) || base + offset > (std::uint64_t{1} << 62))
        return static_cast<toff_t>(-1);
    // A position past the end is accepted here; ReadProc then returns 0 bytes. Both terms are at
    // most 2^62, so the sum cannot wrap.
    src->pos = base + offset;
    return src->pos;
}

// Nothing to release: the bytes belong to the caller of DecodeTiff.
int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }

// Zero tells libtiff that there is no mapping, so it reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* src = static_cast<TiffSource*>(user);
    // Only the first error is kept, since later ones are often just its consequences.
    if (src->message[0] == 0) {
        char text[200];
        std::vsnprintf(text, sizeof text, format, args);
        std::snprintf(src->message, sizeof src->message, "%s%s%s", module ? module : "", module ? ": " : "", text);
    }
    // Nonzero marks the error as handled, so libtiff does not go on to its global handler.
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // namespace

// Works in stages: open, check the size, check the layout, read into a raster, close, then convert
// into `out`. The size check comes before the raster is allocated, so the file's own numbers
// cannot demand an arbitrary amount of memory.
bool DecodeTiff(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error)
{
    // Has to outlive `tif`, because libtiff keeps the pointer and uses it up to TIFFClose.
    TiffSource src{data, size, 0, {0}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        error = "TIFF: out of memory";
        return false;
    }
    // Limits any single allocation inside libtiff to four bytes for each of kMaxPixels pixels.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(CImageKit::kMaxPixels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &src);
    // "rm": read only, never map the caller's memory.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &src, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, options);
    // libtiff copies the options while opening, so they can go now, whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    // Common exit for failures: closes the file if it was opened and prefers libtiff's own message
    // to the fallback text.
    auto fail = [&](const char* fallback) {
        if (tif != nullptr)
            TIFFClose(tif);
        error = std::string("TIFF: ") + (src.message[0] != 0 ? src.message : fallback);
        out.rgba.clear();
        return false;
    };
    if (tif == nullptr)
        return fail("not a readable file");
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return fail("no picture size");
    // Does not use `fail`, which would replace the reason already in `error`.
    if (!CheckImageSize(width, height, error)) {
        TIFFClose(tif);
        error = "TIFF: " + error;
        return false;
    }
    char why[1024] = {0};
    if (!TIFFRGBAImageOK(tif, why)) {
        // Stored as the message so that `fail` reports this reason and not the fallback.
        std::snprintf(src.message, sizeof src.message, "%s", why);
        return fail("unsupported layout");
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    const bool hasAlpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;

    // Widened before multiplying, so the product is not computed in 32 bits.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Asks for the top row first, where libtiff's plain RGBA call starts at the bottom. The final
    // 1 stops at the first read error, so a damaged picture fails and is not returned in part.
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        return fail("cannot read the picture");
    TIFFClose(tif);
    if (!AllocateDecodedImage(width, height, out, error))
        return false;
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t abgr = raster[i];
        out.rgba[i * 4] = static_cast<std::uint8_t>(TIFFGetR(abgr));
        out.rgba[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(abgr));
        out.rgba[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(abgr));
        // Without extra samples the picture is opaque.
        out.rgba[i * 4 + 3] = hasAlpha ? static_cast<std::uint8_t>(TIFFGetA(abgr)) : 255;
        // libtiff hands out colour multiplied by alpha; the kit keeps colour and alpha apart, as PNG does.
        const unsigned a = out.rgba[i * 4 + 3];
        // Divides the alpha out again, rounding to nearest: colour 64 at alpha 128 gives (64 * 255
        // + 64) / 128 = 128. Alpha 0 would divide by zero, and 255 changes nothing. The min covers
        // colour values larger than their alpha.
        if (a != 0 && a != 255)
            for (int c = 0; c < 3; ++c)
                out.rgba[i * 4 + c] = static_cast<std::uint8_t>(std::min(255u, (out.rgba[i * 4 + c] * 255u + a / 2) / a));
    }
    out.hasAlpha = hasAlpha;
    return true;
}
