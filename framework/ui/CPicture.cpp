/*
 * Reads an image file into memory, decodes it with a temporary CImageKit and keeps the result as a
 * QImage with its width and height. LoadPicture checks the byte count and hands the bytes to
 * LoadPictureFromBuffer, which checks the dimensions. Both drop the old picture first, so a
 * failure ends with none. RenderPicture needs an earlier successful load.
 */
#include "framework/ui/CPicture.h"

#include "platform/Dialogs.h"
#include "platform/qt/ImageDraw.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

CPicture::~CPicture()
{
    FreePicture();
}

int CPicture::LoadPicture(const std::string& path)
{
    FreePicture();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        ShowError(std::strerror(errno));
        return 0;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return 0;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return 0;
    // Stored before the limit check, so GetFileSize still reports the length of a refused file;
    // LoadPictureFromBuffer leaves this field alone.
    m_fileSize = static_cast<std::size_t>(length);
    if (m_fileSize > kMaxFileBytes) {
        ShowError("The picture file is too large\t");
        return 0;
    }
    std::vector<unsigned char> bytes(m_fileSize);
    // An empty file skips the read and is turned down by the size test in LoadPictureFromBuffer.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        ShowError("The picture file could not be read\t");
        return 0;
    }
    return LoadPictureFromBuffer(bytes.data(), bytes.size());
}

int CPicture::LoadPictureFromBuffer(const void* data, std::size_t size)
{
    m_image = QImage();
    m_width = m_height = 0;
    CImageKit kit;
    if (data == nullptr || size == 0 || !kit.Decode(data, size, ImageFormat::Unknown))
        return 0;
    // Widened before multiplying so the product cannot overflow an int. 8192 x 4096 gives
    // 33,554,432, exactly kMaxPixels, and passes; 8192 x 8192 is refused although both sides are
    // within kMaxSide.
    const auto pixels = static_cast<std::size_t>(kit.GetWidth()) * static_cast<std::size_t>(kit.GetHeight());
    if (kit.GetWidth() > kMaxSide || kit.GetHeight() > kMaxSide || pixels > kMaxPixels) {
        ShowError("The picture is too large\t");
        return 0;
    }
    m_image = ToQImage(kit);
    if (m_image.isNull()) {
        ShowError("Can not allocate enough memory\t");
        return 0;
    }
    m_width = m_image.width();
    m_height = m_image.height();
    return 1;
}

int CPicture::RenderPicture(QPainter* painter, const QRect& rect) const
{
    if (painter == nullptr || m_image.isNull() || rect.isEmpty())
        return 0;
    const QPaintDevice* device = painter->device();
    const bool hiDpi = device != nullptr && device->devicePixelRatioF() != 1.0;
    const bool scaled = rect.width() != m_width || rect.height() != m_height;
    // The saved state brings back the caller's render hint after the draw.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scaled || hiDpi);
    painter->drawImage(rect, m_image);
    painter->restore();
    return 1;
}

void CPicture::FreePicture()
{
    m_image = QImage();
    m_height = 0;
    m_fileSize = 0;
    m_width = 0;
}

void CPicture::ShowError(const std::string& text) const
{
    if (m_showErrors)
        MessageBox(nullptr, text, "CPicture Error", MB_OK | MB_ICONHAND);
}
