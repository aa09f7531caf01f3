#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Text, ConvertsBetweenGbkAndUtf8)
{
    // "两" is C1 BD in GBK, "棋谱" is C6 E5 C6 D7.
    EXPECT_EQ(Utf8ToGbk("两"), "\xC1\xBD");
    EXPECT_EQ(Utf8ToGbk("棋谱"), "\xC6\xE5\xC6\xD7");
    EXPECT_EQ(GbkToUtf8("\xC6\xE5\xC6\xD7"), "棋谱");
    EXPECT_EQ(GbkToUtf8("abc"), "abc");
    EXPECT_EQ(Gbk(u8"两"), "\xC1\xBD");
    EXPECT_EQ(&Gbk(u8"两"), &Gbk(u8"两"));  // converted once
}

TEST(Text, BadInputIsReplacedNotDropped)
{
    EXPECT_EQ(GbkToUtf8("a\xC1"), "a\xEF\xBF\xBD");    // lead byte without its trail
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");  // an emoji GBK cannot hold
    EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z");              // not UTF-8 at all
}

TEST(Text, CutsNeverSplitACharacter)
{
    const std::string s = "a\xC1\xBD\xC6\xE5";  // a 两 棋
    struct Case { std::size_t max; std::size_t want; };
    for (Case c : {Case{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}})
        EXPECT_EQ(GbkCutLength(s.data(), s.size(), c.max), c.want) << "max " << c.max;
    // A trail byte 0x5C ('\\' in ASCII) belongs to its character.
    const std::string t = "\x95\x5C\x41";
    EXPECT_EQ(GbkCut(t, 1), "");
    EXPECT_EQ(GbkCut(t, 2), "\x95\x5C");
}

TEST(Text, FixedFieldsAreCutAndTerminated)
{
    char field[4];
    std::memset(field, 'x', sizeof field);
    GbkCopyField(field, sizeof field, "a\xC1\xBD\xC6\xE5");
    EXPECT_EQ(std::string(field, 4), std::string("a\xC1\xBD\0", 4));
    GbkCopyField(field, sizeof field, "\xC1\xBD\xC6\xE5");
    EXPECT_EQ(std::string(field, 4), std::string("\xC1\xBD\0\0", 4));
    EXPECT_EQ(FieldText("abcd", 4), "abcd");  // no NUL: the whole field, never past it
    EXPECT_EQ(FieldText("ab\0d", 4), "ab");
}
