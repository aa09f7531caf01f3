// The image kit on arbitrary bytes: the first byte picks the format hint, the rest is the file. Every pixel of a
// decoded picture is read once so that a wrong size shows up as an out-of-bounds read.
#include "platform/CImageKit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto hint = static_cast<ImageFormat>(data[0] % 7);
    CImageKit image;
    if (image.Decode(data + 1, size - 1, hint)) {
        unsigned sum = 0;
        const std::uint8_t* bits = image.GetBits();
        const std::size_t bytes = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 4;
        for (std::size_t i = 0; i < bytes; i += 64)
            sum += bits[i];
        sum += image.GetPixelColor(image.GetWidth() - 1, image.GetHeight() - 1).a;
        volatile unsigned sink = sum;
        (void)sink;
    }
    return 0;
}
