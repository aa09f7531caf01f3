#include "game/board/view/BoardViewState.h"

#include "game/board/CQiPan.h"

#include <gtest/gtest.h>

TEST(BoardViewState, SquareCentresFollowLayoutAndOrientation)
{
    BoardViewState view;
    view.InitLayouts(0);
    view.ResetBoard();
    EXPECT_EQ(view.Centre({0, 0}).x, 42);
    EXPECT_EQ(view.Centre({0, 0}).y, 41);
    EXPECT_EQ(view.Centre({9, 8}).x, 538);
    EXPECT_EQ(view.Centre({9, 8}).y, 602);
    EXPECT_EQ(view.Centre({5, 0}).y - view.Centre({4, 0}).y, 65); // the river
    view.SetLayout(1);
    view.SetRedAtBottom(0);
    view.PlacePieces();
    EXPECT_EQ(view.Centre({0, 0}).x, 384);
    EXPECT_EQ(view.Centre({0, 0}).y, 432);
    EXPECT_EQ(view.Centre({4, 0}).y - view.Centre({5, 0}).y, 46); // turned: row 4 is drawn below row 5

    // A user in chair 1 sees Black at the bottom; the orientation is the view's alone.
    view.InitLayouts(1);
    EXPECT_EQ(view.Layouts[0].redAtBottom, 0);
    EXPECT_EQ(view.Layouts[1].redAtBottom, 0);
}

TEST(BoardViewState, TurningTheBoardChangesNothingOfTheGame)
{
    CQiPan board;
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    const PieceMap before = board.Pieces();
    BoardViewState view;
    view.InitLayouts(0);
    view.ResetBoard();
    view.SetRedAtBottom(0);
    view.PlacePieces();
    EXPECT_EQ(board.Pieces().at, before.at);
    EXPECT_TRUE(board.IsOwnPiece(kRedKing)); // own side is the seat's, not the drawing's
}

TEST(BoardViewState, SelectionHoldsAPieceOnTheBoardOrNothing)
{
    BoardViewState view;
    view.Select(PieceId{9}, {9, 0});
    EXPECT_EQ(view.Selection.piece, 9);
    EXPECT_EQ(view.Selection.square, (Square{9, 0}));
    EXPECT_EQ(view.Selection.blinkPhase, 1);
    view.Select(PieceId{9}, {10, 0});
    EXPECT_EQ(view.Selection.piece, kNoPiece);
    EXPECT_EQ(view.Selection.square, Square{});
    view.Select(PieceId{9}, {9, 0});
    view.ResetBoard();
    EXPECT_EQ(view.Selection.piece, kNoPiece);
}
