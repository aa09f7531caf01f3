// CAesCipher: the AES block cipher (FIPS-197) with 128-, 192- and 256-bit keys, used in ECB mode over whole
// buffers by the message codec, the lobby's data blocks and the advert pane's site list.
//
// The rounds run in OpenSSL (its EVP interface, with the processor's AES instructions where there are any). A
// cipher is a small object made on the caller's stack for each use: AesSetKey keeps the key, and the first
// encryption or decryption sets up OpenSSL's context for that direction, so a cipher that only encrypts never
// prepares decryption. One thread uses a cipher at a time (its contexts change as they run). Key and block bytes
// are in FIPS-197 order.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;

class CAesCipher
{
public:
    CAesCipher() = default;
    virtual ~CAesCipher();
    CAesCipher(const CAesCipher&) = delete;
    CAesCipher& operator=(const CAesCipher&) = delete;

    // Sets the key from `bits` key bits: 97-128 take 16 key bytes (AES-128), 161-192 take 24 (AES-192), 225-256
    // take 32 (AES-256). Non-zero on success; 0 for any other length or no key, leaving the cipher without a key.
    virtual int AesSetKey(const void* key, int bits);
    // Encrypts one 16-byte block; `in` and `out` may be the same block. Without a key the output is 16 zero bytes.
    virtual void AesEncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    // Decrypts one 16-byte block; `in` and `out` may be the same block. Without a key the output is 16 zero bytes.
    virtual void AesDecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // Encrypts or decrypts `blocks` whole 16-byte blocks in one run; `in` and `out` are the same buffer or do not
    // overlap. False without a key or when OpenSSL fails (then the output is not to be used).
    bool EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
    bool DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;

    // True once a key has been set.
    bool HasKey() const { return m_keyBytes != 0; }

private:
    bool RunBlocks(int direction, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
    void FreeContexts();

    int m_keyBytes = 0; // 16, 24 or 32; 0 without a key
    std::uint8_t m_key[32] = {};
    mutable evp_cipher_ctx_st* m_contexts[2] = {}; // decryption, encryption: set up on first use
};

// Looks up OpenSSL's three AES-ECB ciphers once for the process; every call returns once the look-up is complete,
// whichever thread made it. AesSetKey calls it.
void AesBuildTables();

// The ECB output length reported for `n` input bytes: n rounded down to a multiple of 16, plus one block.
// 0 when that does not fit a 32-bit count.
std::uint32_t AesEcbOutputLength(std::uint32_t n);

// Encrypts `n` bytes in ECB mode: every whole block, then a trailing partial block filled up with zero bytes,
// so ceil(n / 16) blocks are written. `*outputLength` gets AesEcbOutputLength(n) in every case (one block more
// than written when n is a multiple of 16; those bytes are left as the caller provided them). With no output
// only the length is given (result 1). Fails (0, nothing written) when `outputCapacity` is below ceil(n / 16) * 16,
// the cipher has no key, or input is missing. `input` and `output` may be the same buffer.
int AesEcbEncrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength);

// Decrypts the whole 16-byte blocks of `n` bytes in ECB mode; trailing bytes of a partial block are not read.
// `*outputLength` gets AesEcbOutputLength(n) in every case; output bytes behind the decrypted blocks, up to that
// length or the capacity, are set to zero. With no output only the length is given (result 1). Fails (0, nothing
// written) when `outputCapacity` is below the whole blocks, the cipher has no key, or input is missing.
int AesEcbDecrypt(const CAesCipher& cipher, const void* input, std::uint32_t n, void* output,
                  std::uint32_t outputCapacity, std::uint32_t* outputLength);
