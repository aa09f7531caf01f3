/*
 * Expands the key into a cipher local to the call and passes the blocks to the ECB helper for the
 * chosen direction, keeping nothing in the object between calls.
 */
#include "transport/CCipherMethod.h"

#include "transport/CAesCipher.h"
#include "transport/NetMessage.h"

int CCipherMethod::RunCipher(const std::uint8_t* key, int keyBits, const void* input, std::uint32_t n,
                             void* output, std::uint32_t outputCapacity, std::uint32_t* outputLength,
                             std::uint32_t flags) const
{
    if (!(flags & CODEC_AES) || !outputLength)
        return 0;
    const bool encode = flags & CODEC_ENCODE;
    const bool decode = flags & CODEC_DECODE;
    // Equal values mean neither or both directions were asked for: 0x100 and 0x103 both fail here.
    if (encode == decode)
        return 0;
    CAesCipher cipher;
    if (!cipher.AesSetKey(key, keyBits))
        return 0;
    if (encode)
        return AesEcbEncrypt(cipher, input, n, output, outputCapacity, outputLength);
    return AesEcbDecrypt(cipher, input, n, output, outputCapacity, outputLength);
}
