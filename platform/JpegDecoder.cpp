// JPEG through libjpeg(-turbo), read from memory. Errors jump back to the setjmp point of DecodeJpeg (every object
// with a destructor is made before it). A file that ends early is refused rather than shown half grey.
#include "platform/CImageKit.h"
#include "platform/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A progressive file may hold any number of scans; far more than any encoder writes is a sign of a hostile file.
constexpr int kMaxScans = 256;

// base must stay the first member: libjpeg knows only cinfo->err, which points at base, and the
// callbacks cast that pointer back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

void OnErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    // libjpeg requires error_exit not to return; its default handler ends the process. The text is
    // formatted first, while cinfo is still intact.
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Negative levels are warnings, after which libjpeg carries on with made-up data. The flag
    // lets DecodeJpeg refuse such a picture; trace messages are dropped.
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)
            errors->truncated = true;
        ++cinfo->err->num_warnings;
    }
}

void OnProgress(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->is_decompressor) {
        const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
        // A progressive file has its scans read inside jpeg_start_decompress, which calls this
        // monitor, so scan 257 ends the work there by a jump.
        if (dinfo->input_scan_number > kMaxScans) {
            std::snprintf(errors->message, sizeof errors->message, "too many scans");
            std::longjmp(errors->jump, 1);
        }
    }
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error)
{
    // Zeroed so that jpeg_destroy_decompress finds a null memory manager if creation itself fails
    // and jumps.
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnErrorExit;
    errors.base.emit_message = OnMessage;
    errors.progress.progress_monitor = OnProgress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("JPEG: ") + errors.message;
        out.rgba.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Set only after creation, because jpeg_create_decompress clears the struct except for a few
    // fields such as err.
    cinfo.progress = &errors.progress;
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!CheckImageSize(cinfo.image_width, cinfo.image_height, error)) {
        jpeg_destroy_decompress(&cinfo);
        error = "JPEG: " + error;
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those files are converted row by row
    // below. Both layouts take four bytes a pixel, so rows go straight into out.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4 ||
        !AllocateDecodedImage(cinfo.output_width, cinfo.output_height, out, error)) {
        jpeg_destroy_decompress(&cinfo);
        if (error.empty())
            error = "JPEG: unexpected colour layout";
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 4;
    // Adobe writes CMYK inverted; either way the picture is shown through a plain CMYK-to-RGB formula.
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    while (cinfo.output_scanline < cinfo.output_height && !errors.truncated) {
        JSAMPROW row = &out.rgba[cinfo.output_scanline * rowBytes];
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (cmyk) {
            for (std::size_t i = 0; i < rowBytes; i += 4) {
                unsigned c = row[i], m = row[i + 1], yl = row[i + 2], k = row[i + 3];
                // From here on 255 means no ink. A plain cyan of 55 with black 0 becomes 200 and
                // 255, and red is 200 * 255 / 255 = 200.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                row[i] = static_cast<std::uint8_t>(c * k / 255);
                row[i + 1] = static_cast<std::uint8_t>(m * k / 255);
                row[i + 2] = static_cast<std::uint8_t>(yl * k / 255);
                row[i + 3] = 255;
            }
        }
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height && !errors.truncated;
    // Finishing before all rows are read is an error in libjpeg. It also reads on to the end
    // marker and may set truncated there, hence the second test below.
    if (complete)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (!complete || errors.truncated) {
        error = "JPEG: truncated or corrupt data";
        out.rgba.clear();
        return false;
    }
    return true;
}
