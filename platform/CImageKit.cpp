#include "platform/CImageKit.h"

#include "platform/ImageDecoders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CheckImageSize(std::uint64_t width, std::uint64_t height, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "empty picture";
        return false;
    }
    if (width > static_cast<std::uint64_t>(CImageKit::kMaxSide) ||
        height > static_cast<std::uint64_t>(CImageKit::kMaxSide) || width * height > CImageKit::kMaxPixels) {
        error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    return true;
}

bool AllocateDecodedImage(std::uint64_t width, std::uint64_t height, DecodedImage& out, std::string& error)
{
    if (!CheckImageSize(width, height, error))
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.hasAlpha = false;
    out.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
    return true;
}

ImageFormat CImageKit::DetectFormat(const void* data, std::size_t size)
{
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const std::uint8_t kJp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const std::uint8_t kTiffLe[] = {'I', 'I', 42, 0};
    static const std::uint8_t kTiffBe[] = {'M', 'M', 0, 42};
    const auto* p = static_cast<const std::uint8_t*>(data);
    auto starts = [&](const std::uint8_t* magic, std::size_t n) {
        return p != nullptr && size >= n && std::memcmp(p, magic, n) == 0;
    };
    if (starts(kPng, sizeof kPng))
        return ImageFormat::Png;
    if (starts(kJp2, sizeof kJp2))
        return ImageFormat::Jp2;
    if (starts(kJ2k, sizeof kJ2k))
        return ImageFormat::J2k;
    if (starts(kJpeg, sizeof kJpeg))
        return ImageFormat::Jpeg;
    if (starts(kTiffLe, sizeof kTiffLe) || starts(kTiffBe, sizeof kTiffBe))
        return ImageFormat::Tiff;
    if (p != nullptr && size >= 2 && p[0] == 'B' && p[1] == 'M')
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

int CImageKit::DecodeAs(ImageFormat format, const std::uint8_t* data, std::size_t size)
{
    DecodedImage image;
    std::string error;
    bool ok = false;
    switch (format) {
    case ImageFormat::Bmp: ok = DecodeBmp(data, size, image, error); break;
    case ImageFormat::Png: ok = DecodePng(data, size, image, error); break;
    case ImageFormat::Jpeg: ok = DecodeJpeg(data, size, image, error); break;
    case ImageFormat::Tiff: ok = DecodeTiff(data, size, image, error); break;
    case ImageFormat::Jp2: ok = DecodeJpeg2000(data, size, true, image, error); break;
    case ImageFormat::J2k: ok = DecodeJpeg2000(data, size, false, image, error); break;
    case ImageFormat::Unknown: error = "unknown image format"; break;
    }
    if (!ok) {
        m_error = error.empty() ? "cannot decode the picture" : error;
        return 0;
    }
    m_width = image.width;
    m_height = image.height;
    m_hasAlpha = image.hasAlpha;
    m_format = format;
    m_pixels = std::move(image.rgba);
    m_error.clear();
    return 1;
}

int CImageKit::Decode(const void* data, std::size_t size, ImageFormat hint)
{
    Destroy();
    if (data == nullptr || size == 0) {
        m_error = "no image data";
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (hint != ImageFormat::Unknown && DecodeAs(hint, bytes, size))
        return 1;
    // The hint was wrong or missing: recognise the format from the content.
    const ImageFormat detected = DetectFormat(bytes, size);
    if (detected == hint && hint != ImageFormat::Unknown)
        return 0; // the same decoder already said why
    if (detected == ImageFormat::Unknown) {
        if (hint == ImageFormat::Unknown)
            m_error = "unknown image format";
        return 0;
    }
    return DecodeAs(detected, bytes, size);
}

int CImageKit::Load(const std::string& path, ImageFormat hint)
{
    Destroy();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = "cannot open " + path + ": " + std::strerror(errno);
        return 0;
    }
    struct stat st {};
    std::vector<std::uint8_t> bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = path + " is no regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        m_error = path + " is too large for a picture";
    } else {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got); // a file that shrank while read is decoded as far as it goes
        if (got == 0)
            m_error = path + " is empty";
    }
    ::close(fd);
    if (bytes.empty())
        return 0;
    return Decode(bytes.data(), bytes.size(), hint);
}

void CImageKit::Destroy()
{
    m_width = 0;
    m_height = 0;
    m_hasAlpha = false;
    m_format = ImageFormat::Unknown;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

ImagePixel CImageKit::GetPixelColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::uint8_t CImageKit::AlphaGet(int x, int y) const { return GetPixelColor(x, y).a; }

void CImageKit::AlphaSet(int x, int y, std::uint8_t alpha)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4 + 3] = alpha;
}

std::vector<std::uint8_t> CImageKit::AlphaGetPlane() const
{
    std::vector<std::uint8_t> plane(m_pixels.size() / 4);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = m_pixels[i * 4 + 3];
    return plane;
}

int CImageKit::AlphaSetPlane(const std::vector<std::uint8_t>& plane)
{
    if (!IsValid() || plane.size() != m_pixels.size() / 4)
        return 0;
    for (std::size_t i = 0; i < plane.size(); ++i)
        m_pixels[i * 4 + 3] = plane[i];
    return 1;
}

int CImageKit::CreateFromRgba(int width, int height, const std::uint8_t* rgba, bool hasAlpha)
{
    Destroy();
    DecodedImage image;
    if (width <= 0 || height <= 0 || rgba == nullptr ||
        !AllocateDecodedImage(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), image, m_error)) {
        if (m_error.empty())
            m_error = "empty picture";
        return 0;
    }
    std::memcpy(image.rgba.data(), rgba, image.rgba.size());
    m_width = width;
    m_height = height;
    m_hasAlpha = hasAlpha;
    m_pixels = std::move(image.rgba);
    m_error.clear();
    return 1;
}
