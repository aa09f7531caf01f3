// Decodes arbitrary bytes as base64 text and as a character array. Both decoders must agree, fail with an empty
// output or succeed, and whatever they decode must encode back to the same data.
#include "transport/CBase64Codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBase64Codec codec;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint8_t> chars(data, data + size);

    std::vector<std::uint8_t> fromText;
    std::vector<std::uint8_t> fromBytes;
    const int a = codec.Base64DecodeText(text, fromText);
    const int b = codec.Base64DecodeBytes(chars, fromBytes);
    if (a != b || fromText != fromBytes)
        std::abort();
    if (!a && !fromText.empty())
        std::abort();
    if (fromText.size() > size)
        std::abort();

    // Round trip of what was decoded, through both encoders.
    std::string encoded;
    std::vector<std::uint8_t> encodedBytes;
    codec.Base64EncodeText(fromText, encoded);
    codec.Base64EncodeBytes(fromText, encodedBytes);
    std::vector<std::uint8_t> again;
    if (!codec.Base64DecodeText(encoded, again) || again != fromText)
        std::abort();
    if (!codec.Base64DecodeBytes(encodedBytes, again) || again != fromText)
        std::abort();
    return 0;
}
