// Small text helpers shared by the framework and the game: trimming, splitting on "|", filling the system's texts,
// clock and number texts,
// colours written in INI files, the wealth title of an amount of silver, and web-address prefixes. Texts are GBK
// bytes in std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Removes leading and trailing blanks (0x20 only) in place and returns the text.
std::string& TrimSpaces(std::string& text);

// Cuts a text at each "|" into at most `limit` fields (views into `text`). When the limit is reached and text
// follows the last field's "|", that "|" ends the last field and *rest is set to what follows; otherwise *rest is
// none. An empty text gives one empty field, a trailing "|" a last empty field; a limit of 0 gives no field.
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t limit,
                                          std::optional<std::string_view>* rest = nullptr);

// The pattern (one of the system's texts) with each "%d", "%s" and "%I64d" replaced, in order, by the next of
// `values`; a marker beyond the last value and any other "%" stay as they are. Values are put in as they stand, so
// a text from outside is never read as a pattern.
std::string FillText(std::string_view pattern, std::initializer_list<std::string> values);

// "%02d-%02d-%02d": hours, minutes and seconds of a number of seconds; empty for a negative value.
std::string FormatSeconds(int seconds);

// The decimal text of a number.
std::string IntToStr(int n);

// A COLORREF (red + green * 256 + blue * 65536) from three decimal numbers separated by blanks; a missing number
// repeats the one before; each number counts by its low byte; an empty text gives the default.
std::uint32_t ParseRgb(std::string_view text, std::uint32_t def);

// The wealth title (GBK) of an amount of silver.
std::string GetWealthTitle(int amount);

// Puts "http://" in front of an address unless it begins with "http://" or "https://" (any letter case).
void EnsureHttpPrefix(std::string& address);
