/*
 * Runs the text helpers over tables of inputs and expected results, with most of the weight on
 * edges: empty text, limits that are just reached, numbers out of range and values on both sides
 * of a threshold. The tests share no state and can run in any order. Most helpers return their
 * result, while EnsureHttpPrefix changes the string it is given and SplitFields also reports the
 * unsplit remainder through a pointer.
 */
#include "framework/TextUtils.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtils, TrimSpacesRemovesOnlyBlanks)
{
    struct Case {
        const char* in;
        const char* want;
    };
    for (Case c : {Case{"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"\ta\t", "\ta\t"}, {"x", "x"}}) {
        std::string s = c.in;
        EXPECT_EQ(TrimSpaces(s), c.want) << '"' << c.in << '"';
    }
}

TEST(TextUtils, SplitFields)
{
    // An empty text still gives one empty field, and a separator at the end adds an empty last
    // field. A limit of 0 gives no fields and no rest.
    struct Case {
        std::string text;
        std::size_t limit;
        std::vector<std::string> want;
        const char* rest; // null: none
    };
    const Case cases[] = {
        {"", 30, {""}, nullptr},
        {"a||b", 30, {"a", "", "b"}, nullptr},
        {"a|b|", 30, {"a", "b", ""}, nullptr},
        {"a|b|c", 2, {"a", "b"}, "c"},
        {"a|b|", 2, {"a", "b"}, nullptr}, // the limit is reached but nothing follows
        {"a|b", 2, {"a", "b"}, nullptr},
        {"a|b", 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        // Starts with a value, so the cases without a rest prove that SplitFields resets it.
        std::optional<std::string_view> rest = std::string_view("stale");
        const auto fields = SplitFields(c.text, c.limit, &rest);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.want) << c.text << " / " << c.limit;
        EXPECT_EQ(rest.has_value(), c.rest != nullptr) << c.text;
        if (c.rest && rest) {
            EXPECT_EQ(*rest, c.rest);
        }
    }
    // Forty fields with a limit of thirty: field 29 ends at its separator and the rest starts with field 30.
    std::string forty;
    // The first field gets no separator, which gives "f0|f1|" and so on up to "f39".
    for (int i = 0; i < 40; ++i)
        forty += (i ? "|f" : "f") + std::to_string(i);
    std::optional<std::string_view> rest;
    const auto fields = SplitFields(forty, 30, &rest);
    // Stops the test on a wrong count, because reading field 29 of a shorter list would be out of
    // bounds.
    ASSERT_EQ(fields.size(), 30u);
    EXPECT_EQ(fields[29], "f29");
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->substr(0, 4), "f30|");
}

TEST(TextUtils, FillTextSubstitutesInOrder)
{
    // Values are passed as text, so %s, %d and %I64d are all filled the same way, each taking the
    // next value.
    const struct {
        const char* pattern;
        std::initializer_list<std::string> values;
        const char* expected;
    } cases[] = {
        {"%s has %d of %I64d", {"a", "1", "9000000000"}, "a has 1 of 9000000000"},
        {"%d and %d", {"1"}, "1 and %d"},   // a marker beyond the values stays
        {"100% %x %d", {"7"}, "100% %x 7"}, // other percent signs stay
        {"%s!", {"%d%s"}, "%d%s!"},         // a value is never read as a pattern
        {"trailing %", {"x"}, "trailing %"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillText(c.pattern, c.values), c.expected) << c.pattern;
}

TEST(TextUtils, FormatSecondsAndIntToStr)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(FormatSeconds(3725), "01-02-05");
    EXPECT_EQ(FormatSeconds(0), "00-00-00");
    EXPECT_EQ(FormatSeconds(-1), "");
    // Hours neither wrap at 24 nor stop at two digits: 360000 / 3600 is 100. A negative time gives
    // an empty text.
    EXPECT_EQ(FormatSeconds(360000), "100-00-00");
    EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(TextUtils, ParseRgb)
{
    struct Case {
        const char* text;
        std::uint32_t want;
    };
    // The first number goes to the lowest byte. Missing numbers repeat the last one given, so "46
    // 70" reads as 46, 70, 70. Each number keeps its low 8 bits: 300 becomes 44, -1 becomes 255
    // and 256 becomes 0. The default is used for an empty text, whereas words that are not numbers
    // count as 0.
    const std::uint32_t def = 0x123456;
    for (Case c : {Case{"46  70  26", 46 + 70 * 256 + 26 * 65536u},
                   {"46", 46 * 0x010101u},
                   {"46 70", 46 + 70 * 0x010100u},
                   {"", def},
                   {"300 -1 256", 44 + 255 * 256u},
                   {"x y z", 0},
                   {"1 ", 0x010101u}})
        EXPECT_EQ(ParseRgb(c.text, def), c.want) << c.text;
}

TEST(TextUtils, WealthTitlesAtTheirThresholds)
{
    struct Case {
        int amount;
        const char8_t* want;
    };
    // A threshold belongs to the higher title: 99 and 100 differ, as do 26214399 and 26214400. The
    // largest int must still find the last title.
    for (Case c : {Case{-1, u8"负债"},
                   {0, u8"待业"},
                   {99, u8"待业"},
                   {100, u8"临时工"},
                   {199, u8"临时工"},
                   {200, u8"合同工"},
                   {102400, u8"总裁"},
                   {26214399, u8"超级大富豪"},
                   {26214400, u8"世界首富"},
                   {2147483647, u8"世界首富"}})
        EXPECT_EQ(GetWealthTitle(c.amount), Gbk(c.want)) << c.amount;
}

TEST(TextUtils, EnsureHttpPrefix)
{
    struct Case {
        const char* in;
        const char* want;
    };
    for (Case c : {Case{"www.x.cn/a", "http://www.x.cn/a"},
                   {"http://x", "http://x"},
                   {"HTTP://X", "HTTP://X"},
                   {"https://x", "https://x"},
                   {"HttpS://x", "HttpS://x"},
                   {"ftp://x", "http://ftp://x"},
                   {"http:/x", "http://http:/x"},
                   {"", "http://"}}) {
        // Changed in place, so each case works on a copy. An existing http or https prefix keeps
        // its letter case, while "http:/x" lacks a slash and gets a full prefix in front.
        std::string s = c.in;
        EnsureHttpPrefix(s);
        EXPECT_EQ(s, c.want) << c.in;
    }
}

} // namespace
