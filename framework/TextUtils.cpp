/*
 * String helpers that share no state, so each one can be called alone and in any order. TrimSpaces
 * and EnsureHttpPrefix edit the caller's string in place, SplitFields returns views into the
 * caller's buffer, and the rest build new strings or numbers. Because of those views, the buffer
 * given to SplitFields must outlive both the fields and the rest.
 */
#include "framework/TextUtils.h"

#include "platform/Numbers.h"
#include "platform/Text.h"

#include <cstdio>

std::string& TrimSpaces(std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    std::size_t last = text.find_last_not_of(' ');
    // The tail goes first, while last still indexes the untouched text; erasing the front first
    // would shift it by first positions.
    text.erase(last + 1);
    text.erase(0, first);
    return text;
}

std::string FillText(std::string_view pattern, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size();) {
        // Once the values run out, a "%" falls through to the literal copy below: "%d %d" with the
        // single value "7" gives "7 %d".
        if (pattern[i] == '%' && next != values.end()) {
            std::size_t n = 0;
            if (pattern.compare(i, 2, "%d") == 0 || pattern.compare(i, 2, "%s") == 0)
                n = 2;
            else if (pattern.compare(i, 5, "%I64d") == 0)
                n = 5;
            if (n) {
                out += *next++;
                i += n;
                continue;
            }
        }
        out += pattern[i++];
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view text, std::size_t limit,
                                          std::optional<std::string_view>* rest)
{
    std::vector<std::string_view> fields;
    if (rest)
        rest->reset();
    if (limit == 0)
        return fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            // After a trailing bar start equals text.size(), which substr accepts, and the result
            // is the last empty field.
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
        // With limit 2, "a|b|c" gives "a" and "b" and leaves "c" as the rest. For "a|b|" start has
        // reached the end of the text, so the rest stays none.
        if (fields.size() == limit) {
            if (rest && start < text.size())
                *rest = text.substr(start);
            return fields;
        }
    }
}

std::string FormatSeconds(int seconds)
{
    if (seconds < 0)
        return {};
    char text[40];
    // Hours are not wrapped at a day: 3725 gives "01-02-05" and 90000 gives "25-00-00".
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

std::string IntToStr(int n)
{
    return std::to_string(n);
}

std::uint32_t ParseRgb(std::string_view text, std::uint32_t def)
{
    if (text.empty())
        return def;
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    };
    std::uint32_t part[3];
    part[0] = static_cast<std::uint32_t>(ParseIntSaturated(text)) & 0xFF;
    std::string_view remaining = text;
    for (int i = 1; i < 3; ++i) {
        std::size_t blank = remaining.find(' ');
        // Trimming after each cut makes a run of blanks count as one separator. Once remaining is
        // empty it stays empty, so the later parts repeat too: "10 20" becomes 10, 20, 20.
        remaining = blank == std::string_view::npos ? std::string_view() : trim(remaining.substr(blank + 1));
        part[i] = remaining.empty() ? part[i - 1] : static_cast<std::uint32_t>(ParseIntSaturated(remaining)) & 0xFF;
    }
    return part[0] | part[1] << 8 | part[2] << 16;
}

std::string GetWealthTitle(int amount)
{
    static const char8_t* const kTitles[19] = {u8"临时工", u8"合同工",   u8"正式工",     u8"副主管",  u8"主管",
                                               u8"副经理", u8"经理",     u8"副总经理",   u8"总经理",  u8"副总裁",
                                               u8"总裁",   u8"董事",     u8"副董事长",   u8"董事长",  u8"富豪",
                                               u8"大富豪", u8"超级富豪", u8"超级大富豪", u8"世界首富"};
    if (amount < 0)
        return Gbk(u8"负债");
    if (amount < 100)
        return Gbk(u8"待业");
    int k = 0;
    // Title k starts at 100 * 2^k, so each step doubles the amount needed. For 1000 the tests
    // against 200, 400 and 800 pass and 1600 fails, which leaves k at 3. The bound of 18 is the
    // last index of kTitles and holds every amount from 26214400 up.
    while (k < 18 && amount >= (100LL << (k + 1)))
        ++k;
    return Gbk(kTitles[k]);
}

void EnsureHttpPrefix(std::string& address)
{
    // Only the address is folded to lower case, so the prefixes passed in must be lower-case
    // already.
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://"))
        address.insert(0, "http://");
}
