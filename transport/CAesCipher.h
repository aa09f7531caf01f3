// CAesCipher: the AES block cipher (FIPS-197) with 128-, 192- and 256-bit keys, used in ECB mode over whole
// buffers by the message codec, the lobby's data blocks and the advert pane's site list.
//
// A cipher is a small object made on the caller's stack for each use: AesSetKey expands the encryption round keys
// and derives the decryption round keys of the equivalent inverse cipher (InvMixColumns applied to the inner round
// keys). The round function runs on lookup tables shared by the process; AesBuildTables computes them once from
// GF(2^8) arithmetic, thread-safely, the first time a key is set. Key and block bytes are in FIPS-197 order.
#pragma once

#include <cstdint>

class CAesCipher
{
public:
    CAesCipher() = default;
    virtual ~CAesCipher();

    // Sets the key from `bits` key bits: 97-128 take 16 key bytes (AES-128), 161-192 take 24 (AES-192), 225-256
    // take 32 (AES-256). Non-zero on success; 0 for any other length or no key, leaving the cipher without a key.
    virtual int AesSetKey(const void* key, int bits);
    // Encrypts one 16-byte block; `in` and `out` may be the same block. Without a key the output is 16 zero bytes.
    virtual void AesEncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    // Decrypts one 16-byte block; `in` and `out` may be the same block. Without a key the output is 16 zero bytes.
    virtual void AesDecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // True once a key has been set.
    bool HasKey() const { return m_keyWords != 0; }

private:
    static constexpr int kMaxRoundKeyWords = 60; // 15 round keys of four words (AES-256)

    int m_keyWords = 0; // 4, 6 or 8; 0 without a key
    std::uint32_t m_encryptKeys[kMaxRoundKeyWords] = {};
    std::uint32_t m_decryptKeys[kMaxRoundKeyWords] = {};
};

// Computes the shared S-boxes, round tables and round constants; only the first call does work, and every call
// returns once they are complete, whichever thread made the first.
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
