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
    FormatMoveText(piece, fr, fc, tr, tc, text);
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
    FormatMoveText(9, 9, 0, 8, 0, nullptr); // no buffer: nothing written, no crash
}

} // namespace
