#include "BoardFixtures.h"

#include "game/board/BoardFen.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Squares = std::vector<Square>;

Squares Legal(const CQiPan& board, int row, int column)
{
    SquareList list;
    board.GetLegalMoves(board.Cell({row, column}).piece, {row, column}, list);
    return Squares(list.begin(), list.end());
}

std::string Text(const Squares& s)
{
    return SquaresText(s.data(), static_cast<int>(s.size()));
}

TEST(MoveRules, StartPositionMovesOfEachKindInGeneratorOrder)
{
    // The rook on (9,0) reaches (7,0) and (8,0) (the pawn on (6,0) stops it); the knight on (9,1) has (7,0)
    // and (7,2), its third candidate (8,3) blocked on the leg (9,2); the cannon captures the knight on (0,1)
    // over the screen (2,1) but not that screen itself.
    struct Case {
        int row, column;
        Squares expected;
    } cases[] = {
        {9, 0, {{7, 0}, {8, 0}}},
        {9, 1, {{7, 0}, {7, 2}}},
        {7, 1, {{0, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1}, {7, 0}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}}},
        {9, 2, {{7, 0}, {7, 4}}},
        {9, 3, {{8, 4}}},
        {9, 4, {{8, 4}}},
        {6, 0, {{5, 0}}},
        {0, 7, {{2, 8}, {2, 6}}}, // (1,5) is blocked on the leg (0,6)
        {3, 4, {{4, 4}}},
    };
    CQiPan board = StartBoard();
    for (const auto& c : cases)
        EXPECT_EQ(Text(Legal(board, c.row, c.column)), Text(c.expected)) << "piece on " << c.row << "," << c.column;
}

TEST(MoveRules, CannonRefusesItsScreenAndOwnPiece)
{
    CQiPan board = StartBoard();
    SquareList list;
    board.GetLegalMoves(PieceId{5}, {7, 1}, list);
    EXPECT_TRUE(CQiPan::IsTargetInList({0, 1}, list));
    EXPECT_FALSE(CQiPan::IsTargetInList({2, 1}, list));
    EXPECT_FALSE(CQiPan::IsTargetInList({9, 1}, list));
}

// Kings on (9,3) and (0,5) stay out of the way of every case below (they never face each other).
TEST(MoveRules, BlockingRulesOfEachKind)
{
    struct Case {
        const char* what;
        std::initializer_list<std::array<int, 3>> others;
        std::array<int, 3> mover;
        Squares expected;
    } cases[] = {
        {"knight free", {}, {7, 5, 4}, {{4, 2}, {3, 3}, {3, 5}, {4, 6}, {6, 6}, {7, 5}, {7, 3}, {6, 2}}},
        {"knight leg ahead", {{2, 4, 4}}, {7, 5, 4}, {{4, 2}, {4, 6}, {6, 6}, {7, 5}, {7, 3}, {6, 2}}},
        {"knight leg beside", {{2, 5, 5}}, {7, 5, 4}, {{4, 2}, {3, 3}, {3, 5}, {7, 5}, {7, 3}, {6, 2}}},
        {"elephant eye", {{13, 8, 3}}, {11, 9, 2}, {{7, 0}}},
        {"elephant river red", {}, {11, 5, 2}, {{7, 4}, {7, 0}}},
        {"elephant river black", {}, {27, 4, 2}, {{2, 0}, {2, 4}}},
        {"cannon one screen",
         {{0, 5, 1}, {25, 3, 1}},
         {5, 7, 1},
         {{3, 1}, {6, 1}, {8, 1}, {9, 1}, {7, 0}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}}},
        {"cannon two screens",
         {{0, 5, 1}, {17, 4, 1}, {25, 3, 1}},
         {5, 7, 1},
         {{4, 1}, {6, 1}, {8, 1}, {9, 1}, {7, 0}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}}},
        {"rook path and capture",
         {{0, 7, 2}, {25, 3, 8}, {26, 2, 8}},
         {9, 7, 8},
         {{3, 8}, {4, 8}, {5, 8}, {6, 8}, {8, 8}, {9, 8}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}}},
        {"red pawn before river", {}, {0, 6, 4}, {{5, 4}}},
        {"red pawn across river", {}, {0, 4, 4}, {{4, 3}, {3, 4}, {4, 5}}},
        {"red pawn on last row", {}, {0, 0, 0}, {{0, 1}}},
        {"black pawn across river", {}, {16, 5, 4}, {{5, 3}, {6, 4}, {5, 5}}},
        {"advisor centre", {}, {13, 8, 4}, {{7, 3}, {7, 5}, {9, 5}}},
        {"advisor corner", {}, {13, 9, 5}, {{8, 4}}},
        {"black advisor corner", {}, {29, 0, 3}, {{1, 4}}},
    };
    for (const auto& c : cases) {
        CQiPan board = PositionBoard({{15, 9, 3}, {31, 0, 5}});
        for (auto& p : c.others)
            board.Cell({p[1], p[2]}) = {PieceOf(p[0]), 1, 0};
        board.Cell({c.mover[1], c.mover[2]}) = {PieceOf(c.mover[0]), 1, 0};
        EXPECT_EQ(Text(Legal(board, c.mover[1], c.mover[2])), Text(c.expected)) << c.what;
    }
}

TEST(MoveRules, KingStaysInItsPalaceAndNeverFacesTheOtherKing)
{
    struct Case {
        const char* what;
        std::array<int, 3> red, black;
        Squares redMoves;
    } cases[] = {
        {"centre, (8,3) faces the king on (0,3)", {15, 8, 4}, {31, 0, 3}, {{7, 4}, {8, 5}, {9, 4}}},
        {"centre", {15, 8, 4}, {31, 0, 5}, {{8, 3}, {7, 4}, {9, 4}}},
        {"front corner", {15, 7, 3}, {31, 0, 5}, {{7, 4}, {8, 3}}},
        {"front middle, no step out", {15, 7, 4}, {31, 0, 3}, {{7, 5}, {8, 4}}},
        {"step onto the other king's open column", {15, 9, 4}, {31, 0, 3}, {{8, 4}, {9, 5}}},
        {"(9,4) faces the king on (1,4)", {15, 9, 3}, {31, 1, 4}, {{8, 3}}},
    };
    for (const auto& c : cases) {
        CQiPan board = PositionBoard({c.red, c.black});
        EXPECT_EQ(Text(Legal(board, c.red[1], c.red[2])), Text(c.redMoves)) << c.what;
    }
    // Black's table mirrors Red's; (1,3) would face the Red king on (9,3).
    CQiPan board = PositionBoard({{15, 9, 3}, {31, 1, 4}});
    EXPECT_EQ(Text(Legal(board, 1, 4)), Text({{0, 4}, {1, 5}, {2, 4}}));
}

TEST(MoveRules, FlyingGeneralAndPinsAreCaughtBySelfCheck)
{
    // A knight alone between the kings has no move: blocking keeps all eight, the self-check stage removes
    // every one because each opens the column.
    CQiPan board = PositionBoard({{15, 9, 4}, {31, 0, 4}, {7, 5, 4}});
    SquareList list;
    board.GetCandidateMoves(PieceId{7}, {5, 4}, list);
    EXPECT_EQ(board.FilterBlockedMoves(PieceId{7}, {5, 4}, list, 1), 8);
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(board.FilterSelfCheck(PieceId{7}, {5, 4}, list), 0);
    EXPECT_TRUE(list.empty());

    // A knight pinned against its king by a rook has no move; a pinned cannon keeps the moves along the pin.
    CQiPan pinned = PositionBoard({{15, 9, 4}, {7, 7, 4}, {25, 2, 4}, {31, 0, 3}});
    EXPECT_TRUE(Legal(pinned, 7, 4).empty());
    CQiPan cannon = PositionBoard({{15, 9, 4}, {5, 7, 4}, {25, 2, 4}, {31, 0, 3}});
    EXPECT_EQ(Text(Legal(cannon, 7, 4)), Text({{3, 4}, {4, 4}, {5, 4}, {6, 4}, {8, 4}}));
    // The king may not step onto a column a cannon covers through a screen.
    CQiPan screened = PositionBoard({{15, 9, 4}, {13, 8, 4}, {3, 6, 5}, {22, 3, 5}, {31, 1, 4}});
    EXPECT_EQ(Text(Legal(screened, 9, 4)), Text({{9, 3}}));
}

TEST(MoveRules, EvaluateMoveFlagsCaptureCheckAndDiscoveredCheck)
{
    // A Red rook (5,4) behind a Red knight (3,4) on the Black king's column: every knight move uncovers check;
    // a Black cannon (2,4) and knight (5,0) give the rook captures with and without check.
    struct Case {
        const char* what;
        std::initializer_list<std::array<int, 3>> pieces;
        std::array<int, 3> mover;
        Square to;
        int flags;
    } cases[] = {
        {"discovered check", {{7, 3, 4}}, {7, 3, 4}, {2, 6}, kMoveCheck},
        {"discovered check backwards", {{7, 3, 4}}, {7, 3, 4}, {4, 2}, kMoveCheck},
        {"screened rook leaves", {{7, 3, 4}}, {9, 5, 4}, {5, 8}, 0},
        {"screened rook advances", {{7, 3, 4}}, {9, 5, 4}, {4, 4}, 0},
        {"direct check", {}, {9, 5, 4}, {4, 4}, kMoveCheck},
        {"capture with check", {{21, 2, 4}}, {9, 5, 4}, {2, 4}, kMoveCapture | kMoveCheck},
        {"capture", {{21, 2, 4}, {23, 5, 0}}, {9, 5, 4}, {5, 0}, kMoveCapture},
    };
    for (const auto& c : cases) {
        CQiPan board = PositionBoard({{15, 9, 3}, {31, 0, 4}, {9, 5, 4}});
        for (auto& p : c.pieces)
            board.Cell({p[1], p[2]}) = {PieceOf(p[0]), 1, 0};
        EXPECT_EQ(board.EvaluateMoveFlags(PieceOf(c.mover[0]), {{c.mover[1], c.mover[2]}, c.to}), c.flags) << c.what;
    }
}

TEST(MoveRules, EvaluateMoveLeavesTheBoardAsItWas)
{
    CQiPan board = StartBoard();
    Play(board, 7, 7, 7, 4); // leaves marks on the board
    Play(board, 0, 7, 2, 6);
    std::vector<int> before = CellValues(board);
    struct Case {
        std::array<int, 3> mover;
        Square to;
    } cases[] = {{{6, 7, 4}, {3, 4}}, {{6, 7, 4}, {7, 7}}, {{5, 7, 1}, {0, 1}}, {{9, 9, 0}, {7, 0}}};
    for (const auto& c : cases) {
        ChasedList chased;
        board.EvaluateMove(PieceOf(c.mover[0]), {{c.mover[1], c.mover[2]}, c.to}, &chased);
        SquareList list;
        board.GetLegalMoves(PieceOf(c.mover[0]), {c.mover[1], c.mover[2]}, list);
        EXPECT_EQ(CellValues(board), before);
    }
    // An empty destination without check gives 0.
    EXPECT_EQ(board.EvaluateMoveFlags(PieceId{9}, {{9, 0}, {8, 0}}), 0);
}

TEST(MoveRules, EvaluateMoveGivesTheChasedPiecesInAListOfFour)
{
    // The rook stepping next to an unprotected knight chases it. The rules look at every square the rook reaches
    // before they count, yet the caller's list only ever holds the chased pieces.
    CQiPan board = PositionBoard({{15, 9, 3}, {31, 0, 5}, {9, 5, 8}, {23, 5, 0}});
    ChasedList chased;
    EXPECT_EQ(board.EvaluateMove(PieceId{9}, {{5, 8}, {5, 1}}, &chased), 0);
    ASSERT_EQ(chased.size(), 1);
    EXPECT_EQ(chased[0], (Square{5, 0}));
}

TEST(MoveRules, HiddenPiecesAndEmptyOccupiedSquaresDoNotCount)
{
    CQiPan board = StartBoard();
    // A piece id left on a square with occupied 0 is absent: hiding the pawn on (6,0) opens the file up to the
    // Black pawn on (3,0).
    board.Cell({6, 0}).occupied = 0;
    EXPECT_EQ(Text(Legal(board, 9, 0)), Text({{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}));
    // A square marked occupied without a piece neither blocks nor counts for a side.
    board.Cell({5, 0}) = {kNoPiece, 1, 0};
    EXPECT_EQ(Text(Legal(board, 9, 0)), Text({{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}));
    SideList side;
    EXPECT_EQ(board.FindPiecesOfSide(kRed, side), 15);
    EXPECT_EQ(board.CountBetweenInColumn(0, 9, 3), 0);
    EXPECT_EQ(board.FindPiece(PieceId{0}), (Square{-1, -1}));
}

TEST(MoveRules, NoCandidatesForBadInput)
{
    SquareList list;
    struct Case {
        int piece, row, column;
    } cases[] = {{9, -1, 0}, {9, 0, -1}, {9, 10, 0}, {-1, 5, 5}, {32, 5, 5}, {1000, 5, 5}};
    for (const auto& c : cases) {
        list.push_back({0, 0}); // a list handed in with entries comes back empty
        EXPECT_EQ(rules::GetCandidateMoves(PieceOf(c.piece), {c.row, c.column}, list), 0);
        EXPECT_TRUE(list.empty());
    }
    // A piece id that is no piece (what a damaged record or the wire may give) has no candidates either.
    EXPECT_EQ(rules::GetCandidateMoves(static_cast<PieceId>(40), {5, 5}, list), 0);
    CQiPan board = StartBoard();
    EXPECT_EQ(board.GetLegalMoves(kNoPiece, {9, 0}, list), 0);
    EXPECT_EQ(board.EvaluateMoveFlags(kNoPiece, {{9, 0}, {8, 0}}), 0);
    EXPECT_EQ(board.EvaluateMoveFlags(PieceId{9}, {{9, 0}, {10, 0}}), 0);
    EXPECT_EQ(board.CanReach({-1, 0}, PieceId{9}, {9, 0}, 1), 0);
}

// The generator's quick attack test must answer as AttacksKing asked for every piece of the side, on any board,
// including pieces on squares no game reaches (advisors and elephants off their points, kings outside palaces).
TEST(MoveRules, QuickAttackTestAgreesWithAttacksKingOnRandomBoards)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> square(0, kSquares - 1);
    std::uniform_int_distribution<int> coin(0, 3);
    int checks = 0;
    for (int round = 0; round < 4000; ++round) {
        PieceMap map;
        for (int piece = 0; piece < 32; ++piece) {
            if (piece != kRedKing && piece != kBlackKing && coin(rng) == 0)
                continue;
            int s = square(rng);
            if (map.at[s] < 0)
                map.at[s] = static_cast<PieceId>(piece);
        }
        for (Colour colour : {kRed, kBlack}) {
            SideList side;
            rules::FindPiecesOfSide(map, colour, side);
            bool any = false;
            for (int i = 0; i < side.size() && !any; ++i)
                any = rules::AttacksKing(map, map.Get(side[i]), side[i]) != 0;
            ASSERT_EQ(rules::SideAttacksKing(map, colour), any) << ToFen(map, true) << " colour " << int{colour};
            checks += any;
        }
    }
    EXPECT_GT(checks, 500); // the boards really contain attacks
}

} // namespace
