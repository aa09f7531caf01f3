/*
 * Builds, encodes and checks web addresses as plain bytes, without shared state. The checks rest
 * on HostOf, which strips the scheme, the path, the user information and the port in that order.
 * IsWebAddress requires the host it finds to be non-empty, and WebAddressHost runs IsWebAddress
 * before lower-casing the same slice, so the two agree on what the host is.
 */
#include "framework/WebAddress.h"

#include "transport/Md5.h"

#include <cctype>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The prefix must be lower-case, as only the text is folded. The cast matters for bytes from
    // 0x80 up, since tolower is undefined for negative values other than EOF.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The length of the scheme and "://" of a web address, 0 for any other text.
std::size_t WebSchemeLength(std::string_view address)
{
    if (StartsWithNoCase(address, "http://"))
        return 7;
    if (StartsWithNoCase(address, "https://"))
        return 8;
    return 0;
}

// The host of the authority behind the scheme, as written (no lower-casing); empty when there is none.
std::string_view HostOf(std::string_view address)
{
    const std::size_t start = WebSchemeLength(address);
    if (start == 0)
        return {};
    std::string_view authority = address.substr(start);
    authority = authority.substr(0, authority.find_first_of("/\\?#"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons itself, so it ends at "]" and not at the first ":";
    // "[::1]:80" gives "[::1]". A missing "]" counts as no host.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view{} : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }

}  // namespace

std::string AppendUrlQuery(const std::string& base, const std::string& params)
{
    if (params.empty())
        return base;
    return base + (base.find('?') != std::string::npos ? "&" : "?") + params;
}

std::string PercentEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // The high four bits come first: byte 0xCE is written as "%CE".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Md5Hex(std::string_view text)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, text.data(), text.size());
    // The digest is complete only after MD5Final, so the loop below must follow it.
    MD5Final(&context);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : context.digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool IsWebAddress(std::string_view address)
{
    for (const char c : address)
        if (IsBlankOrControl(static_cast<unsigned char>(c)))
            return false;
    return !HostOf(address).empty();
}

std::string WebAddressHost(std::string_view address)
{
    if (!IsWebAddress(address))
        return {};
    std::string host(HostOf(address));
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

std::string TrimAddress(std::string_view address)
{
    const std::size_t first = address.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = address.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: in "  ab " first is 2 and last is 3, a length
    // of 2.
    return std::string(address.substr(first, last - first + 1));
}
