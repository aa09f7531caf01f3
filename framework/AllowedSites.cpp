#include "framework/AllowedSites.h"

#include "BuildKeys.h"
#include "transport/CAesCipher.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kRecordBytes = 64;
constexpr std::size_t kMaxRecords = 65536;

bool Holds(const std::vector<std::string>& sites, std::string_view host)
{
    return std::find(sites.begin(), sites.end(), host) != sites.end();
}

} // namespace

bool LoadAllowedSites(const std::string& path, std::vector<std::string>& sites)
{
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    CAesCipher cipher;
    cipher.AesSetKey(buildkeys::kSiteKey, 128);
    std::vector<std::string> found;
    std::uint8_t record[kRecordBytes];
    while (found.size() < kMaxRecords && file.read(reinterpret_cast<char*>(record), kRecordBytes)) {
        for (std::size_t block = 0; block < kRecordBytes; block += 16)
            cipher.AesDecryptBlock(record + block, record + block);
        const char* text = reinterpret_cast<const char*>(record);
        const std::size_t length = strnlen(text, kRecordBytes);
        if (length > 0) {
            std::string& site = found.emplace_back(text, length);
            // ASCII only: host names are ASCII, and other bytes may be halves of GBK characters.
            for (char& c : site)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        }
        std::memset(record, 0, sizeof record);
    }
    sites.insert(sites.end(), found.begin(), found.end());
    return true;
}

bool IsAllowedSite(std::string_view host, const std::vector<std::string>& sites)
{
    if (host.empty())
        return false;
    if (Holds(sites, host))
        return true;
    const std::size_t firstDot = host.find('.');
    if (firstDot == std::string_view::npos)
        return false;
    if (Holds(sites, host.substr(firstDot + 1)))
        return true;
    const std::size_t lastDot = host.rfind('.');
    if (lastDot == firstDot)
        return false;
    const std::size_t secondLast = host.rfind('.', lastDot - 1);
    return Holds(sites, host.substr(secondLast + 1));
}
