#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// One conversion through iconv. On a byte sequence the target cannot take, `bad` is appended and the input
// moves on by `skip(input)` bytes.
template <typename Skip>
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view bad, Skip skip)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as (iconv_t)-1, so that is the value to compare with.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);  // no converter: better the raw bytes than nothing
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (an incomplete sequence at the end): replace and go on.
            out.append(bad);
            std::size_t n = skip(std::string_view(src, srcLeft));
            if (n == 0 || n > srcLeft)
                n = 1;
            src += n;
            srcLeft -= n;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, dst - buf);
    iconv_close(cd);
    return out;
}

std::size_t SkipGbk(std::string_view s)
{
    if (s.size() >= 2 && IsGbkLeadByte(static_cast<unsigned char>(s[0])))
        return 2;
    return 1;
}

std::size_t SkipUtf8(std::string_view s)
{
    unsigned char c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && c < 0xC0)
        return 1;
    // Only skip continuation bytes that are really there.
    std::size_t i = 1;
    while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Whether every byte is below 0x80: such text reads the same in GBK and UTF-8.
bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", SkipGbk);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return Convert("GBK", "UTF-8", utf8, "?", SkipUtf8);
}

const std::string& Gbk(const char8_t* utf8)
{
    static std::mutex lock;
    static std::map<std::u8string, std::string, std::less<>> cache;  // node-based: references stay valid
    std::u8string_view key(utf8);
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
        it = cache.emplace(std::u8string(key), Utf8ToGbk(bytes)).first;
    }
    return it->second;
}

std::size_t GbkCutLength(const char* text, std::size_t len, std::size_t maxBytes)
{
    if (!text)
        return 0;
    if (len <= maxBytes)
        return len;
    std::size_t i = 0;
    while (i < len) {
        std::size_t step = (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < len) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

std::string GbkCut(std::string_view text, std::size_t maxBytes)
{
    return std::string(text.substr(0, GbkCutLength(text.data(), text.size(), maxBytes)));
}

std::string Utf8Cut(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

void GbkCopyField(char* field, std::size_t fieldSize, std::string_view text)
{
    if (!field || fieldSize == 0)
        return;
    std::size_t n = GbkCutLength(text.data(), text.size(), fieldSize - 1);
    if (n)
        std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, fieldSize - n);
}

std::string FieldText(const char* field, std::size_t fieldSize)
{
    if (!field)
        return {};
    const void* nul = std::memchr(field, 0, fieldSize);
    std::size_t n = nul ? static_cast<const char*>(nul) - field : fieldSize;
    return std::string(field, n);
}
