// CCipherMethod: the cipher method of the codec's encryption layer (AES-ECB, or none). The lobby link and the
// advert pane's site list call RunCipher directly with CODEC_AES | CODEC_ENCODE (0x101) or CODEC_AES |
// CODEC_DECODE (0x102).
#pragma once

#include <cstdint>

class CCipherMethod
{
public:
    virtual ~CCipherMethod() = default;

    // Runs AES-ECB with a fresh key schedule over `n` input bytes: 0 unless the flags hold CODEC_AES and one
    // direction. *outputLength gets the ECB output length (n rounded down to 16, plus 16). With no output only
    // the length is given. Fails when the key is not usable or `outputCapacity` is below the blocks written.
    int RunCipher(const std::uint8_t* key, int keyBits, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength, std::uint32_t flags) const;
};
