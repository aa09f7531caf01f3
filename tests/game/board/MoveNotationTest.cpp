#include "game/board/MoveNotation.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Format(int piece, int fr, int fc, int tr, int tc)
{
    char text[kMoveTextSize];
    std::memset(text, 'x', sizeof text);
    FormatMoveText(piece, {{fr, fc}, {tr, tc}}, text);
    EXPECT_EQ(text[15], '\0');
    return std::string(text);
}

TEST(MoveNotation, TextsOfBothSidesAreEightGbkBytes)
{
    struct Case {
        int piece, fr, fc, tr, tc;
        const char8_t* text;
    } cases[] = {
        {6, 7, 7, 7, 4, u8"炮二平五"},  {5, 7, 1, 7, 4, u8"炮八平五"},  {24, 0, 7, 2, 6, u8"马8 进7 "},
        {9, 9, 0, 8, 0, u8"车九进一"},  {26, 0, 8, 2, 8, u8"车9 进2 "}, {13, 9, 3, 8, 4, u8"士六进五"},
        {15, 9, 4, 9, 3, u8"帅五平六"}, {29, 0, 3, 1, 4, u8"士4 进5 "}, // Black's advisor is 士 as well
        {27, 0, 2, 2, 4, u8"象3 进5 "}, {11, 9, 2, 7, 4, u8"相七进五"}, {2, 6, 4, 5, 4, u8"兵五进一"},
        {18, 3, 4, 4, 4, u8"卒5 进1 "}, {31, 1, 4, 0, 4, u8"将5 退1 "}, {10, 0, 8, 9, 8, u8"车一退九"},
        {7, 7, 2, 9, 1, u8"马七退八"},  {21, 2, 1, 2, 0, u8"炮2 平1 "},
    };
    for (const auto& c : cases) {
        std::string text = Format(c.piece, c.fr, c.fc, c.tr, c.tc);
        EXPECT_EQ(text, Gbk(c.text)) << GbkToUtf8(text);
        EXPECT_EQ(text.size(), 8u);
    }
    // Byte for byte, as record files hold it: 炮 c5da 二 b6fe 平 c6bd 五 cee5.
    EXPECT_EQ(Format(6, 7, 7, 7, 4), "\xc5\xda\xb6\xfe\xc6\xbd\xce\xe5");
}

// The bytes as record files and peers hold them, written out in hex so that a wrong character (仕 for 士, a
// full-width digit, a missing blank) cannot hide behind the same conversion in the code and the test.
TEST(MoveNotation, GbkBytesOfEveryPieceNameNumeralAndDigit)
{
    auto hex = [](const std::string& s) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : s)
            out += {digits[c >> 4], digits[c & 15]};
        return out;
    };
    struct Case {
        int piece, fr, fc, tr, tc;
        const char* bytes;
    } cases[] = {
        {0, 6, 0, 5, 0, "b1f8bec5bdf8d2bb"},  // 兵九进一
        {6, 7, 7, 7, 4, "c5dab6fec6bdcee5"},  // 炮二平五
        {7, 9, 1, 7, 2, "c2edb0cbbdf8c6df"},  // 马八进七
        {8, 7, 2, 9, 1, "c2edc6dfcdcbb0cb"},  // 马七退八
        {10, 0, 8, 9, 8, "b3b5d2bbcdcbbec5"}, // 车一退九
        {11, 9, 2, 7, 4, "cfe0c6dfbdf8cee5"}, // 相七进五
        {13, 9, 3, 8, 4, "cabfc1f9bdf8cee5"}, // 士六进五 (士, not 仕 cacb)
        {15, 9, 4, 9, 3, "cba7cee5c6bdc1f9"}, // 帅五平六
        {3, 4, 6, 4, 5, "b1f8c8fdc6bdcbc4"},  // 兵三平四
        {18, 3, 4, 4, 4, "d7e43520bdf83120"}, // 卒5 进1
        {21, 2, 1, 2, 0, "c5da3220c6bd3120"}, // 炮2 平1
        {22, 2, 7, 2, 5, "c5da3820c6bd3620"}, // 炮8 平6
        {24, 0, 7, 2, 6, "c2ed3820bdf83720"}, // 马8 进7
        {26, 0, 8, 2, 8, "b3b53920bdf83220"}, // 车9 进2
        {27, 0, 2, 2, 4, "cff33320bdf83520"}, // 象3 进5
        {29, 0, 3, 1, 4, "cabf3420bdf83520"}, // 士4 进5
        {31, 1, 4, 0, 4, "bdab3520cdcb3120"}, // 将5 退1
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(Format(c.piece, c.fr, c.fc, c.tr, c.tc)), c.bytes) << c.piece;
}

TEST(MoveNotation, TandemPiecesShareTheirFile)
{
    // Two Red rooks on file 九 and three Red pawns on file 五: the texts do not tell them apart.
    EXPECT_EQ(Format(9, 5, 0, 3, 0), Gbk(u8"车九进二"));
    EXPECT_EQ(Format(10, 9, 0, 8, 0), Gbk(u8"车九进一"));
    EXPECT_EQ(Format(0, 2, 4, 2, 5), Gbk(u8"兵五平四"));
    EXPECT_EQ(Format(1, 3, 4, 3, 5), Gbk(u8"兵五平四"));
    EXPECT_EQ(Format(2, 4, 4, 4, 5), Gbk(u8"兵五平四"));
    // Knights on one file moving to one file.
    EXPECT_EQ(Format(7, 5, 2, 3, 3), Gbk(u8"马七进六"));
    EXPECT_EQ(Format(8, 7, 2, 5, 3), Gbk(u8"马七进六"));
}

TEST(MoveNotation, InputThatIsNoMoveGivesAPlaceholder)
{
    struct Case {
        int piece, fr, fc, tr, tc;
    } cases[] = {{-1, 9, 0, 8, 0}, {32, 9, 0, 8, 0}, {-2147483647 - 1, 9, 0, 8, 0}, {9, 10, 0, 8, 0}, {9, 9, -1, 8, 0},
                 {9, 9, 0, 8, 9},  {9, 9, 0, -5, 0}, {9, 2147483647, 0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.piece, c.fr, c.fc, c.tr, c.tc), "????????");
    FormatMoveText(9, {{9, 0}, {8, 0}}, nullptr); // no buffer: nothing written, no crash
}

} // namespace
