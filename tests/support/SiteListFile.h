// The platform's allowed-site file as the platform writes it, for tests: one 64-byte record per host, enciphered
// with AES-128 ECB under the build's site key, and a short piece at the end that readers ignore.
#pragma once

#include "BuildKeys.h"
#include "transport/CAesCipher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::string SiteListBytes(const std::vector<std::string>& hosts)
{
    CAesCipher cipher;
    cipher.AesSetKey(buildkeys::kSiteKey, 128);
    std::string bytes;
    for (const std::string& host : hosts) {
        std::uint8_t record[64] = {};
        std::memcpy(record, host.data(), std::min<std::size_t>(host.size(), 63));
        for (int block = 0; block < 64; block += 16)
            cipher.AesEncryptBlock(record + block, record + block);
        bytes.append(reinterpret_cast<const char*>(record), 64);
    }
    return bytes + "short";
}
