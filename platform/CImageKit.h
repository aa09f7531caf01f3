// The image kit: decodes BMP (own reader), PNG, JPEG, TIFF and JPEG-2000 files into one 32-bit picture with an
// alpha channel, for the skin images, portraits, marks and pictures of the client.
//
// A picture is width x height pixels of four bytes each (red, green, blue, alpha), rows from the top, with no
// padding between rows. A freshly constructed or destroyed image is empty (width and height 0). Loading replaces
// the picture only when decoding succeeds; a failed load leaves the image empty and says why in GetLastError.
// Files come from outside (skins may be downloaded), so every decoder checks each length against the data it
// has, refuses pictures over 16384 pixels on a side or 64 megapixels, and turns library errors into a failed
// load. Nothing is ever saved through the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The formats the kit knows. The value given to Load is a hint: when the hinted decoder fails, the format is
// recognised from the first bytes of the content and that decoder is tried.
enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Tiff, Jp2, J2k };

// One pixel: colour and alpha (0 transparent, 255 opaque).
struct ImagePixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const ImagePixel&) const = default;
};

class CImageKit
{
public:
    // Largest picture the kit decodes.
    static constexpr int kMaxSide = 16384;
    static constexpr std::size_t kMaxPixels = std::size_t{64} << 20;
    // Largest file Load reads.
    static constexpr std::size_t kMaxFileBytes = std::size_t{128} << 20;

    CImageKit() = default;
    CImageKit(const CImageKit&) = default;
    CImageKit(CImageKit&&) noexcept = default;
    CImageKit& operator=(const CImageKit&) = default;
    CImageKit& operator=(CImageKit&&) noexcept = default;
    ~CImageKit() = default;

    // Loads a regular file. Non-zero on success; 0 (image empty, reason in GetLastError) on failure.
    int Load(const std::string& path, ImageFormat hint);
    // Decodes an image held in memory; same results as Load.
    int Decode(const void* data, std::size_t size, ImageFormat hint);
    // Frees the picture; the image is empty afterwards.
    void Destroy();

    // The format recognised from the first bytes of data, Unknown when none matches.
    static ImageFormat DetectFormat(const void* data, std::size_t size);

    bool IsValid() const { return m_width > 0 && m_height > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The format the picture was decoded from (Unknown when empty).
    ImageFormat GetFormat() const { return m_format; }
    // Why the last load failed (empty after a success).
    const std::string& GetLastError() const { return m_error; }

    // Colour and alpha of one pixel, (0, 0) the top left; a pixel outside the picture reads as all zero.
    ImagePixel GetPixelColor(int x, int y) const;
    // True when the file carried transparency (an alpha channel, a transparent palette entry or colour key);
    // otherwise every alpha byte is 255.
    bool AlphaIsValid() const { return m_hasAlpha; }
    // Alpha of one pixel, 0 outside the picture.
    std::uint8_t AlphaGet(int x, int y) const;
    // Sets the alpha of one pixel; nothing outside the picture.
    void AlphaSet(int x, int y, std::uint8_t alpha);
    // A copy of the alpha plane: width x height bytes, rows from the top.
    std::vector<std::uint8_t> AlphaGetPlane() const;
    // Replaces the alpha plane; 0 when the plane does not hold exactly width x height bytes.
    int AlphaSetPlane(const std::vector<std::uint8_t>& plane);

    // The pixels, 4 bytes each (R, G, B, A), width x 4 bytes per row; null when empty.
    const std::uint8_t* GetBits() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

    // Makes a picture of the given size from RGBA bytes (width x height x 4); 0 on a bad size.
    int CreateFromRgba(int width, int height, const std::uint8_t* rgba, bool hasAlpha);

private:
    int DecodeAs(ImageFormat format, const std::uint8_t* data, std::size_t size);

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
    ImageFormat m_format = ImageFormat::Unknown;
    std::vector<std::uint8_t> m_pixels;
    std::string m_error;
};
