#include "BoardFixtures.h"

#include "game/board/MoveNotation.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CQiPan, PieceTypesOfEveryIdAndOfBadIds)
{
    const int redTypes[16] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};
    for (int id = 0; id < 32; ++id)
        EXPECT_EQ(CQiPan::GetPieceType(id), redTypes[id & 15] + (id > 15 ? 7 : 0)) << id;
    for (int id : {-1, -100, 32, 47, 1 << 30})
        EXPECT_EQ(CQiPan::GetPieceType(id), -1) << id;
    EXPECT_TRUE(CQiPan::IsRedPiece(15));
    EXPECT_FALSE(CQiPan::IsRedPiece(16));
}

TEST(CQiPan, SetUpShowsEachSideOnItsStartSquares)
{
    CQiPan board;
    board.InitLayouts();
    board.ResetBoard();
    SideList side;
    EXPECT_EQ(board.FindPiece(15), (Square{-1, -1}));
    EXPECT_EQ(board.FindPiecesOfSide(1, side.data()), 0);
    EXPECT_EQ(board.FindPiecesOfSide(0, side.data()), 0);

    board.ShowSidePieces(1);
    ASSERT_EQ(board.FindPiecesOfSide(1, side.data()), 16);
    EXPECT_EQ(board.FindPiecesOfSide(0, side.data()), 0);
    for (int id = 0; id < 16; ++id)
        EXPECT_EQ(board.FindPiece(id), StartSquare(id)) << id;
    board.ShowSidePieces(0);
    EXPECT_EQ(board.FindPiece(31), (Square{0, 4}));
    EXPECT_EQ(board.FindPiece(25), (Square{0, 0}));
    EXPECT_EQ(board.FindPiece(21), (Square{2, 1}));
    EXPECT_EQ(board.FindPiece(20), (Square{3, 8}));
    // Red's list runs in square-index order: row 6 first.
    board.FindPiecesOfSide(1, side.data());
    EXPECT_EQ(side[0], (Square{6, 0}));
    EXPECT_EQ(side[15], (Square{9, 8}));

    board.HideAllPieces();
    EXPECT_EQ(board.FindPiece(15), (Square{-1, -1}));
    EXPECT_EQ(board.Cells[9 * 9 + 4].piece, 15); // hidden, not removed
}

TEST(CQiPan, SquareCentresFollowLayoutAndOrientation)
{
    CQiPan board;
    board.InitLayouts(0);
    board.ResetBoard();
    EXPECT_EQ(board.Cells[0].x, 42);
    EXPECT_EQ(board.Cells[0].y, 41);
    EXPECT_EQ(board.Cells[89].x, 538);
    EXPECT_EQ(board.Cells[89].y, 602);
    EXPECT_EQ(board.Cells[5 * 9].y - board.Cells[4 * 9].y, 65); // the river
    board.SetLayout(1);
    board.SetRedAtBottom(0);
    board.PlacePieces();
    EXPECT_EQ(board.Cells[0].x, 384);
    EXPECT_EQ(board.Cells[0].y, 432);
    EXPECT_TRUE(board.IsOwnPiece(20));
    EXPECT_FALSE(board.IsOwnPiece(4));
    board.SetRedAtBottom(1);
    EXPECT_TRUE(board.IsOwnPiece(4));
    EXPECT_FALSE(board.IsOwnPiece(-1));  // an empty square belongs to neither side
    EXPECT_FALSE(board.IsOwnPiece(40));
}

TEST(CQiPan, AppendMoveRecordsTheMoveWithItsTextAndMarksOnly)
{
    CQiPan board = StartBoard();
    MoveInfo info;
    info.piece = 5;
    info.fromRow = 7;
    info.fromColumn = 1;
    info.toRow = 0;
    info.toColumn = 1;
    info.captured = 23;
    info.timeUsed = 1500;
    info.chased[0] = 25;
    info.moveNumber = 77;
    info.flags = kMoveCapture;
    std::vector<int> before = CellValues(board);
    board.AppendMove(info);
    ASSERT_EQ(board.GetMoveCount(), 1);
    const MoveRecord& r = board.MoveList[0];
    EXPECT_EQ(r.piece, 5);
    EXPECT_EQ(r.captured, 23);
    EXPECT_EQ(r.timeUsed, 1500);
    EXPECT_EQ(r.flags, kMoveCapture);
    EXPECT_EQ(r.chased[0], 25);
    EXPECT_EQ(r.chased[1], -1);
    EXPECT_EQ(std::string(r.text), Gbk(u8"炮八进七"));
    // Only the destination's mark changed.
    before[(0 * 9 + 1) * 5 + 4] = 1;
    EXPECT_EQ(CellValues(board), before);
    Square dest, origin;
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 1);
    EXPECT_EQ(dest, (Square{0, 1}));
    EXPECT_EQ(origin, (Square{-1, -1}));

    // A move from the wire with squares off the board is kept with a safe text and marks nothing.
    MoveInfo bad = info;
    bad.toRow = 12;
    bad.piece = 40;
    board.ClearMarks();
    board.AppendMove(bad);
    EXPECT_EQ(std::string(board.MoveList[1].text), "????????");
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 0);
    EXPECT_EQ(dest, (Square{-1, -1}));
}

TEST(CQiPan, TakeBackRestoresCapturedPieceOrEmptySquare)
{
    CQiPan board = StartBoard();
    std::vector<int> start = CellValues(board);
    MoveRecord quiet = Play(board, 9, 0, 8, 0);
    MoveRecord capture = Play(board, 2, 1, 9, 1); // the Black cannon takes the knight over the Red cannon
    ASSERT_EQ(capture.captured, 7);
    EXPECT_EQ(capture.flags & kMoveCapture, kMoveCapture);

    ASSERT_TRUE(board.UndoMoveOnBoard(1, capture, 0));
    board.MoveList.pop_back();
    EXPECT_EQ(board.Cells[9 * 9 + 1].piece, 7);
    EXPECT_EQ(board.Cells[9 * 9 + 1].occupied, 1);
    EXPECT_EQ(board.Cells[2 * 9 + 1].piece, 21);
    ASSERT_TRUE(board.UndoMoveOnBoard(1, quiet, 0));
    board.MoveList.pop_back();
    EXPECT_EQ(board.Cells[8 * 9 + 0].piece, -1);
    EXPECT_EQ(board.Cells[8 * 9 + 0].occupied, 0);
    EXPECT_EQ(CellValues(board), start); // marks gone as well

    MoveRecord bad = quiet;
    bad.toColumn = 9;
    EXPECT_FALSE(board.UndoMoveOnBoard(1, bad, 0));
    EXPECT_EQ(CellValues(board), start);
}

TEST(CQiPan, ReplayedRecordsMoveThePiecesAndMarkTheLastMove)
{
    CQiPan played = StartBoard();
    Play(played, 7, 7, 7, 4);
    Play(played, 0, 7, 2, 6);
    Play(played, 7, 4, 3, 4); // the cannon takes the central pawn

    CQiPan replay = StartBoard();
    for (const auto& m : played.MoveList)
        ASSERT_TRUE(replay.ReplayMoveRecord(m));
    EXPECT_EQ(replay.GetMoveCount(), 3);
    for (int i = 0; i < kSquares; ++i) {
        EXPECT_EQ(replay.Cells[i].occupied == 1 ? replay.Cells[i].piece : -1,
                  played.Cells[i].occupied == 1 ? played.Cells[i].piece : -1)
            << i;
    }
    Square dest, origin;
    EXPECT_EQ(replay.FindLastMoveMarks(dest, origin), 2);
    EXPECT_EQ(dest, (Square{3, 4}));
    EXPECT_EQ(origin, (Square{7, 4}));
    replay.ClearMarks();
    replay.ShowLastMoveMarks();
    EXPECT_EQ(replay.FindLastMoveMarks(dest, origin), 2);
    EXPECT_EQ(origin, (Square{7, 4}));

    MoveRecord bad = played.MoveList[0];
    bad.fromRow = -1;
    EXPECT_FALSE(replay.ReplayMoveRecord(bad));
    EXPECT_EQ(replay.GetMoveCount(), 3);
}

TEST(CQiPan, NoMarksGiveNoSquares)
{
    CQiPan board = StartBoard();
    Square dest{1, 1}, origin{2, 2};
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 0);
    EXPECT_EQ(dest, (Square{-1, -1}));
    EXPECT_EQ(origin, (Square{-1, -1}));
    board.ShowLastMoveMarks(); // empty list: nothing marked
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 0);
}

} // namespace
