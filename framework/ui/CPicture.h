// A picture loaded from a file (BMP, PNG, JPEG, TIFF or JPEG-2000, through the image kit) that reports its size
// in pixels and draws itself stretched into a rectangle: the table cloth behind the board and the panes'
// backgrounds. It holds at most one picture; loading replaces it and a failed load leaves it empty.
//
// Picture files come from skins, which may be downloaded: a file above kMaxFileBytes is not read, and a picture
// above kMaxSide pixels on a side or kMaxPixels in all is refused after decoding (the kit refuses still larger
// ones before decoding).
#pragma once

#include "platform/CImageKit.h"

#include <QImage>

#include <cstddef>
#include <string>

class QPainter;
class QRect;

class CPicture
{
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
    static constexpr int kMaxSide = 8192;
    static constexpr std::size_t kMaxPixels = std::size_t{32} << 20;

    CPicture() = default;
    virtual ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Loads the file. Non-zero when a picture was obtained; 0 with width, height 0 otherwise. The file size is
    // the number of bytes of the file afterwards, 0 when it could not be opened.
    int LoadPicture(const std::string& path);
    // Decodes a picture held in memory; non-zero when a picture was obtained.
    int LoadPictureFromBuffer(const void* data, std::size_t size);
    // Draws the whole picture stretched into the rectangle (smoothed when scaled, pixel for pixel at 1:1 on a
    // plain screen). 0 without a painter or a picture.
    int RenderPicture(QPainter* painter, const QRect& rect) const;
    // Drops the picture; sizes back to 0.
    void FreePicture();

    bool HasPicture() const { return !m_image.isNull(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::size_t GetFileSize() const { return m_fileSize; }
    // The picture itself (null when none).
    const QImage& GetImage() const { return m_image; }
    // Failures are shown in message boxes ("CPicture Error") when set; off unless set.
    void SetShowErrorBoxes(bool show) { m_showErrors = show; }

private:
    void ShowError(const std::string& text) const;

    QImage m_image;
    int m_height = 0;
    std::size_t m_fileSize = 0;
    int m_width = 0;
    bool m_showErrors = false;
};
