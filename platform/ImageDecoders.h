// The decoders behind CImageKit, one per file format. Each turns a whole file held in memory into RGBA pixels
// (rows from the top) or fails with a short English reason; none reads outside the bytes it is given, and none
// lets a library end the process or print on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// Checks a picture size against the kit's limits; false with the reason when it is zero or too large.
bool CheckImageSize(std::uint64_t width, std::uint64_t height, std::string& error);

// CheckImageSize, then sizes out for the picture (all bytes 0) and sets its width and height.
bool AllocateDecodedImage(std::uint64_t width, std::uint64_t height, DecodedImage& out, std::string& error);

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeTiff(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
// JPEG-2000 in the JP2 box format (jp2Boxes true) or as a bare codestream.
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, bool jp2Boxes, DecodedImage& out,
                    std::string& error);
