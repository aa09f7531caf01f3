/*
 * Checks the basic board types: a fixed list that refuses entries beyond its capacity, and the
 * conversions between ints, piece ids, colours, kinds and square indexes.
 */
#include "game/board/BoardTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardTypes, ListsKeepTheirCountAndRefuseWhatDoesNotFit)
{
    ChasedList list;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.push_back({i, i}));
    EXPECT_FALSE(list.push_back({9, 9})); // a fifth chased square has no room and is refused
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[3], (Square{3, 3}));
    EXPECT_TRUE(list.contains({2, 2}));
    EXPECT_FALSE(list.contains({9, 9}));
    list.resize(9); // never grows
    EXPECT_EQ(list.size(), 4);
    list.resize(1);
    EXPECT_EQ(list.end() - list.begin(), 1);
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(BoardTypes, PiecesSquaresAndColours)
{
    static_assert(~kRed == kBlack && ~kBlack == kRed);
    static_assert(KingOf(kRed) == kRedKing && KingOf(kBlack) == kBlackKing);
    static_assert(ColourOf(PieceId{15}) == kRed && ColourOf(PieceId{16}) == kBlack);
    static_assert(PieceKindOf(PieceId{26}) == kRook && PieceKindOf(kNoPiece) == kNoKind);
    // The range check has to see the whole int: cut to its low byte, 1 << 30 would become 0, which
    // is a valid id.
    for (int v : {-1, 32, 255, -129, 1 << 30})
        EXPECT_EQ(PieceOf(v), kNoPiece) << v;
    EXPECT_EQ(PieceOf(31), kBlackKing);
    for (int i = 0; i < kSquares; ++i)
        EXPECT_EQ(IndexOf(SquareAt(i)), i);
    // Indexes run row by row with nine columns, so 89 is 9 * 9 + 8.
    EXPECT_EQ(SquareAt(89), (Square{9, 8}));
    EXPECT_FALSE(IsOnBoard(Square{}));
    EXPECT_TRUE(IsOnBoard(Square{9, 8}));
}

} // namespace
