// JPEG-2000 through OpenJPEG, read from memory through an OpenJPEG stream: the JP2 box format and bare J2K
// codestreams. Strict mode makes a truncated codestream fail instead of decoding to a blurred picture. Grey,
// grey with alpha, RGB (or YCbCr, also subsampled) and RGBA pictures of any precision come out as 8-bit RGBA.
#include "platform/CImageKit.h"
#include "platform/ImageDecoders.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The file in memory as OpenJPEG's stream callbacks see it; the bytes are borrowed and must
// outlive the stream. The callbacks keep pos at or below size, so size - pos cannot wrap. message
// holds the first error text and is empty until there is one.
struct Jp2Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    char message[256];
};

OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* src = static_cast<Jp2Source*>(user);
    // OpenJPEG takes -1, not 0, as the end of the data. A short read is fine while bytes remain.
    if (src->pos >= src->size)
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(length, src->size - src->pos);
    std::memcpy(buffer, src->data + src->pos, n);
    src->pos += n;
    return n;
}

OPJ_OFF_T SkipProc(OPJ_OFF_T length, void* user)
{
    auto* src = static_cast<Jp2Source*>(user);
    // A backward skip stops at the start and returns the distance really moved: from pos 10, a
    // skip of -30 ends at 0 and returns -10.
    if (length < 0) {
        const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(-length), src->pos);
        src->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const std::size_t ahead = std::min<std::size_t>(static_cast<std::size_t>(length), src->size - src->pos);
    src->pos += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL SeekProc(OPJ_OFF_T offset, void* user)
{
    auto* src = static_cast<Jp2Source*>(user);
    // An offset equal to size is valid: it stands at the end, where the next read reports the end
    // of the data.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > src->size)
        return OPJ_FALSE;
    src->pos = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void OnError(const char* message, void* user)
{
    auto* src = static_cast<Jp2Source*>(user);
    // The first message wins, so later errors raised while OpenJPEG unwinds do not replace it.
    if (src->message[0] == 0) {
        std::snprintf(src->message, sizeof src->message, "%s", message != nullptr ? message : "error");
        // OpenJPEG's messages end with a line feed.
        const std::size_t n = std::strlen(src->message);
        if (n > 0 && src->message[n - 1] == '\n')
            src->message[n - 1] = 0;
    }
}

void OnQuiet(const char*, void*) {}

// A sample scaled to 0-255 from its precision, signed samples shifted to unsigned first.
int Sample(const opj_image_comp_t& comp, std::size_t x, std::size_t y)
{
    // dx and dy are the component's subsampling steps: with dx 2, columns 6 and 7 both read sample
    // 3. The minimum repeats the last column or row when the component is smaller than the picture
    // needs.
    const std::size_t cx = std::min<std::size_t>(x / comp.dx, comp.w - 1);
    const std::size_t cy = std::min<std::size_t>(y / comp.dy, comp.h - 1);
    std::int64_t v = comp.data[cy * comp.w + cx];
    // Adds half the range: at 8 bits, -128 to 127 becomes 0 to 255.
    if (comp.sgnd)
        v += std::int64_t{1} << (comp.prec - 1);
    // High precisions drop their low bits, so 4095 at 12 bits becomes 255. Low ones are stretched
    // to reach full white: 8 at 4 bits gives 8 * 255 / 15 = 136, where a plain shift would leave
    // 15 at 240.
    if (comp.prec > 8)
        v >>= comp.prec - 8;
    else if (comp.prec < 8)
        v = v * 255 / ((std::int64_t{1} << comp.prec) - 1);
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
}

// The added half makes the truncating cast round to nearest, so 99.6 becomes 100. The clamp
// catches colour sums outside the byte range.
std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

} // namespace

// Works from cheap checks to costly steps: header, size limits, decoding, component checks, then
// the pixel buffer and its conversion. Each return goes through finish, which frees the OpenJPEG
// objects.
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, bool jp2Boxes, DecodedImage& out,
                    std::string& error)
{
    Jp2Source src{data, size, 0, {0}};
    opj_codec_t* codec = opj_create_decompress(jp2Boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_image_t* image = nullptr;
    // Captures image by reference, since opj_read_header sets it later. On failure an error text
    // already set is kept, then OpenJPEG's own message is preferred, and the fallback serves only
    // when both are empty.
    auto finish = [&](bool ok, const char* fallback) {
        if (image != nullptr)
            opj_image_destroy(image);
        if (stream != nullptr)
            opj_stream_destroy(stream);
        if (codec != nullptr)
            opj_destroy_codec(codec);
        if (!ok) {
            if (error.empty())
                error = std::string("JPEG-2000: ") + (src.message[0] != 0 ? src.message : fallback);
            out.rgba.clear();
        }
        return ok;
    };
    // Must come before the first finish call, which would otherwise keep a text left over from the
    // caller.
    error.clear();
    if (codec == nullptr || stream == nullptr)
        return finish(false, "out of memory");
    opj_stream_set_user_data(stream, &src, nullptr);
    opj_stream_set_user_data_length(stream, size);
    opj_stream_set_read_function(stream, ReadProc);
    opj_stream_set_skip_function(stream, SkipProc);
    opj_stream_set_seek_function(stream, SeekProc);
    opj_set_error_handler(codec, OnError, &src);
    opj_set_warning_handler(codec, OnQuiet, &src);
    opj_set_info_handler(codec, OnQuiet, &src);

    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec, &params) || !opj_decoder_set_strict_mode(codec, OPJ_TRUE))
        return finish(false, "cannot set up the decoder");
    if (!opj_read_header(stream, codec, &image) || image == nullptr)
        return finish(false, "bad header");
    // The coordinates are unsigned, so a reversed area would wrap to a huge size in the
    // subtractions below.
    if (image->x1 < image->x0 || image->y1 < image->y0)
        return finish(false, "bad picture area");
    const std::uint64_t width = image->x1 - image->x0;
    const std::uint64_t height = image->y1 - image->y0;
    // The limits are tested on the header alone, before opj_decode spends time and memory on the
    // samples.
    if (!CheckImageSize(width, height, error)) {
        error = "JPEG-2000: " + error;
        return finish(false, "");
    }
    if (image->numcomps < 1 || image->numcomps > 4)
        return finish(false, "unsupported number of components");
    if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream))
        return finish(false, "cannot decode the picture");

    // Sample relies on these checks: it divides by dx and dy, subtracts 1 from w and h, and shifts
    // by prec - 1.
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 || comp.prec == 0 ||
            comp.prec > 31)
            return finish(false, "incomplete component");
    }
    if (!AllocateDecodedImage(width, height, out, error)) {
        error = "JPEG-2000: " + error;
        return finish(false, "");
    }
    const OPJ_UINT32 n = image->numcomps;
    const bool colour = n >= 3;
    // The alpha component is the one marked so, else the one after the colour components.
    int alphaIndex = -1;
    for (OPJ_UINT32 c = 0; c < n; ++c)
        if (image->comps[c].alpha)
            alphaIndex = static_cast<int>(c);
    // Two components mean grey and alpha (index 1), four mean colour and alpha (index 3). With one
    // or three and no mark, the index stays -1 and the picture is opaque.
    if (alphaIndex < 0 && (n == 2 || n == 4))
        alphaIndex = static_cast<int>(n) - 1;
    // When the file names no usable colour space, a second component stored at reduced resolution
    // is taken as chroma, because RGB planes normally share one size.
    const bool ycc = colour && (image->color_space == OPJ_CLRSPC_SYCC ||
                                (image->color_space <= OPJ_CLRSPC_UNSPECIFIED &&
                                 (image->comps[1].dx > 1 || image->comps[1].dy > 1)));
    std::uint8_t* px = out.rgba.data();
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x, px += 4) {
            if (!colour) {
                px[0] = px[1] = px[2] = static_cast<std::uint8_t>(Sample(image->comps[0], x, y));
            } else if (ycc) {
                const double luma = Sample(image->comps[0], x, y);
                // Chroma is centred on 128, so 128 in both components leaves pure grey. With luma
                // 100 and a third component of 178, cr is 50 and red becomes 100 + 70.1, rounded
                // to 170.
                const double cb = Sample(image->comps[1], x, y) - 128.0;
                const double cr = Sample(image->comps[2], x, y) - 128.0;
                px[0] = Clamp8(luma + 1.402 * cr);
                px[1] = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
                px[2] = Clamp8(luma + 1.772 * cb);
            } else {
                px[0] = static_cast<std::uint8_t>(Sample(image->comps[0], x, y));
                px[1] = static_cast<std::uint8_t>(Sample(image->comps[1], x, y));
                px[2] = static_cast<std::uint8_t>(Sample(image->comps[2], x, y));
            }
            px[3] = alphaIndex >= 0 ? static_cast<std::uint8_t>(Sample(image->comps[alphaIndex], x, y)) : 255;
        }
    }
    out.hasAlpha = alphaIndex >= 0;
    return finish(true, "");
}
