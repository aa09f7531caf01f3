// PNG through libpng, read from memory. libpng reports errors by calling our handler, which jumps back to the
// setjmp point in DecodePng; every object with a destructor is made before that point, so the jump skips none.
#include "platform/CImageKit.h"
#include "platform/ImageDecoders.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    char message[128];
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "truncated file");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", message != nullptr ? message : "error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error)
{
    std::vector<png_bytep> rows;
    PngSource src{data, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    if (png == nullptr) {
        error = "PNG: out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("PNG: ") + src.message;
        out.rgba.clear();
        return false;
    }
    png_set_user_limits(png, CImageKit::kMaxSide, CImageKit::kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_read_fn(png, &src, ReadFromMemory);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool transparent = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!CheckImageSize(width, height, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "PNG: " + error;
        return false;
    }
    // Deflate packs at most 1032 bytes into one, so a file far smaller than its rows need cannot hold them all:
    // refuse it before the picture is allocated.
    const std::uint64_t rawBytes = static_cast<std::uint64_t>(height) * ((static_cast<std::uint64_t>(width) *
                                   png_get_bit_depth(png, info) * png_get_channels(png, info) + 7) / 8 + 1);
    if (static_cast<std::uint64_t>(size) * 1032 < rawBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "PNG: truncated image data";
        return false;
    }

    // Everything becomes 8-bit RGBA: palettes, grey levels and colour keys are expanded, 16-bit samples cut.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!transparent)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    if (!AllocateDecodedImage(width, height, out, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = &out.rgba[static_cast<std::size_t>(y) * width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.hasAlpha = transparent;
    return true;
}
