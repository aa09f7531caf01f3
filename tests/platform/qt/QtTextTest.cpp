#include "platform/qt/QtText.h"

#include <gtest/gtest.h>

TEST(QtText, RoundTripsGbk)
{
    EXPECT_EQ(FromGbk("\xC6\xE5\xC6\xD7"), QString::fromUtf8("棋谱"));
    EXPECT_EQ(ToGbk(QString::fromUtf8("两")), "\xC1\xBD");
    EXPECT_EQ(ToGbk(FromGbk("abc\xC1\xBD")), "abc\xC1\xBD");
}
