/*
 * Turns whole buffers into AES-ECB output or back through OpenSSL. AesEcbEncrypt and AesEcbDecrypt
 * check the request, work out block counts and pass the whole blocks to the cipher object, where
 * both directions meet in RunBlocks. AesSetKey has to succeed first: it looks up the process-wide
 * ciphers, drops contexts built for an earlier key and stores the new one. RunBlocks then creates
 * a context per direction on demand and keeps it until the next key or destruction.
 */
#include "transport/CAesCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace {

// OpenSSL's AES-128, -192 and -256 in ECB mode, looked up once and kept for the process.
EVP_CIPHER* g_ciphers[3] = {};
std::once_flag g_ciphersOnce;

// Maps 16, 24 and 32 key bytes to entries 0, 1 and 2. Other values must not get here, and
// AesBuildTables must have run before. The result is null if OpenSSL could not supply the cipher.
const EVP_CIPHER* CipherFor(int keyBytes)
{
    return g_ciphers[(keyBytes - 16) / 8];
}

// The most bytes handed to one EVP update (its counts are ints), a whole number of blocks.
constexpr std::size_t kMaxRunBytes = std::size_t{INT_MAX} / 16 * 16;

bool ValidRequest(const CAesCipher& cipher, const void* input, std::uint32_t n, std::uint32_t* outputLength,
                  std::uint32_t* reported)
{
    *reported = AesEcbOutputLength(n);
    // The length is stored before the request is judged, so a caller gets it even when the call
    // then fails. Null input is accepted only together with n == 0.
    if (outputLength)
        *outputLength = *reported;
    return *reported != 0 && cipher.HasKey() && (input || n == 0);
}

} // namespace

void AesBuildTables()
{
    // A failed fetch leaves its entry null and is not tried again; AesSetKey then refuses that key
    // size.
    std::call_once(g_ciphersOnce, [] {
        g_ciphers[0] = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
        g_ciphers[1] = EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr);
        g_ciphers[2] = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    });
}

CAesCipher::~CAesCipher()
{
    FreeContexts();
    // The key is key material: do not leave it on the stack.
    OPENSSL_cleanse(m_key, sizeof m_key);
}

void CAesCipher::FreeContexts()
{
    for (auto*& context : m_contexts) {
        EVP_CIPHER_CTX_free(context); // clears the round keys it holds
        context = nullptr;
    }
}

int CAesCipher::AesSetKey(const void* key, int bits)
{
    AesBuildTables();
    // RunBlocks initialises a context only when its pointer is null, so a context kept from the
    // old key would go on using that key.
    FreeContexts();
    OPENSSL_cleanse(m_key, sizeof m_key);
    m_keyBytes = 0;
    int keyBytes = 0;
    if (bits >= 97 && bits <= 128)
        keyBytes = 16;
    else if (bits >= 161 && bits <= 192)
        keyBytes = 24;
    else if (bits >= 225 && bits <= 256)
        keyBytes = 32;
    // The size test has to come first: with keyBytes 0, CipherFor would index entry -2.
    if (keyBytes == 0 || !key || !CipherFor(keyBytes))
        return 0;
    std::memcpy(m_key, key, static_cast<std::size_t>(keyBytes));
    m_keyBytes = keyBytes;
    return 1;
}

bool CAesCipher::RunBlocks(int direction, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
{
    if (m_keyBytes == 0)
        return false;
    // direction serves both as the index here and as OpenSSL's enc flag below: 1 encrypts, 0
    // decrypts. ECB carries nothing from one block to the next, so a context can be reused by
    // later calls without a new init.
    EVP_CIPHER_CTX*& context = m_contexts[direction];
    if (!context) {
        context = EVP_CIPHER_CTX_new();
        if (!context || EVP_CipherInit_ex2(context, CipherFor(m_keyBytes), m_key, nullptr, direction, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
            // A half-prepared context is dropped, so the next call starts the setup afresh instead
            // of taking it for a finished one.
            EVP_CIPHER_CTX_free(context);
            context = nullptr;
            return false;
        }
    }
    // Without padding, ECB turns every whole block of an update into output at once.
    for (std::size_t left = blocks * 16; left > 0;) {
        // Larger runs are split at 2147483632 bytes, the largest multiple of 16 that fits an int.
        // Zero blocks skip the loop and succeed.
        const std::size_t step = left < kMaxRunBytes ? left : kMaxRunBytes;
        int written = 0;
        if (EVP_CipherUpdate(context, out, &written, in, static_cast<int>(step)) != 1 ||
            static_cast<std::size_t>(written) != step)
            return false;
        in += step;
        out += step;
        left -= step;
    }
    return true;
}

bool CAesCipher::EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
{
    return RunBlocks(1, in, out, blocks);
}

bool CAesCipher::DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
{
    return RunBlocks(0, in, out, blocks);
}

void CAesCipher::AesEncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (!EncryptBlocks(in, out, 1))
        std::memset(out, 0, 16);
}

void CAesCipher::AesDecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (!DecryptBlocks(in, out, 1))
        std::memset(out, 0, 16);
}

std::uint32_t AesEcbOutputLength(std::uint32_t n)
{
    // Above 0xFFFFFFEF the sum would wrap. That value itself still works: it rounds down to
    // 0xFFFFFFE0 and gives 0xFFFFFFF0. Smaller examples are 0 to 16, 16 to 32 and 20 to 32.
    if (n > 0xFFFFFFFFu - 16u)
        return 0;
    return n - n % 16u + 16u;
}

int AesEcbEncrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength)
{
    std::uint32_t reported = 0;
    if (!ValidRequest(cipher, input, n, outputLength, &reported))
        return 0;
    if (!output)
        return 1;
    // For n = 20, whole is 16 and needed is 32, while the reported length is 32 too. For n = 16,
    // needed is 16 but 32 is reported, so the capacity is tested against needed, not against the
    // reported length.
    const std::uint32_t whole = n - n % 16u;
    const std::uint32_t needed = n % 16u ? whole + 16u : whole;
    if (outputCapacity < needed)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(input);
    auto* out = static_cast<std::uint8_t*>(output);
    // A trailing partial block is encrypted from a copy filled up with zero bytes.
    std::uint8_t last[16] = {};
    // The cipher reads full 16-byte blocks, so the tail goes through last to avoid reading past
    // the n input bytes.
    if (n % 16u)
        std::memcpy(last, in + whole, n % 16u);
    if (whole && !cipher.EncryptBlocks(in, out, whole / 16u))
        return 0;
    if (n % 16u && !cipher.EncryptBlocks(last, out + whole, 1))
        return 0;
    return 1;
}

int AesEcbDecrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength)
{
    std::uint32_t reported = 0;
    if (!ValidRequest(cipher, input, n, outputLength, &reported))
        return 0;
    if (!output)
        return 1;
    const std::uint32_t whole = n - n % 16u;
    if (outputCapacity < whole)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(input);
    auto* out = static_cast<std::uint8_t*>(output);
    if (whole && !cipher.DecryptBlocks(in, out, whole / 16u))
        return 0;
    // Nothing behind the decrypted blocks is left undefined.
    const std::uint32_t end = outputCapacity < reported ? outputCapacity : reported;
    if (end > whole)
        std::memset(out + whole, 0, end - whole);
    return 1;
}
