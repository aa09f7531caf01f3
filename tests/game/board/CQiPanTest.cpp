/*
 * Drives a board through set-up, seats, recording, undo and replay, and compares its squares,
 * marks and move list afterwards. A move touches two kinds of state: AppendMove adds a record and
 * marks the destination, while the pieces are moved separately by Play in the fixtures or by
 * ReplayMoveRecord. A destination carries mark 1 and an origin mark 2, which FindLastMoveMarks
 * reads back from the cells. Snapshots from CellValues include the marks, so comparing them also
 * catches a mark left behind.
 */
#include "BoardFixtures.h"

#include "game/board/MoveNotation.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CQiPan, PieceTypesOfEveryIdAndOfBadIds)
{
    const int redTypes[16] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};
    // Black ids fold onto the Red table and add 7: id 26 gives 26 & 15 = 10, type 3, so 3 + 7 =
    // 10.
    for (int id = 0; id < 32; ++id)
        EXPECT_EQ(CQiPan::GetPieceType(PieceOf(id)), redTypes[id & 15] + (id > 15 ? 7 : 0)) << id;
    for (int id : {-1, -100, 32, 47, 1 << 30}) {
        EXPECT_EQ(GetPieceType(id), -1) << id;
        EXPECT_EQ(PieceOf(id), kNoPiece) << id; // a record's value outside 0-31 is no piece
    }
    EXPECT_EQ(CQiPan::GetPieceType(kNoPiece), -1);
    EXPECT_TRUE(CQiPan::IsRedPiece(kRedKing));
    EXPECT_FALSE(CQiPan::IsRedPiece(PieceId{16}));
}

TEST(CQiPan, SetUpShowsEachSideOnItsStartSquares)
{
    CQiPan board;
    board.ResetBoard();
    SideList side;
    // After ResetBoard alone the pieces are hidden, and a search does not find them until
    // ShowSidePieces shows their side.
    EXPECT_EQ(board.FindPiece(kRedKing), (Square{-1, -1}));
    EXPECT_EQ(board.FindPiecesOfSide(kRed, side), 0);
    EXPECT_EQ(board.FindPiecesOfSide(kBlack, side), 0);

    board.ShowSidePieces(kRed);
    ASSERT_EQ(board.FindPiecesOfSide(kRed, side), 16);
    EXPECT_EQ(side.size(), 16);
    EXPECT_EQ(board.FindPiecesOfSide(kBlack, side), 0);
    // A search that finds nothing also empties the list, so Red's 16 squares from the call before
    // do not linger.
    EXPECT_TRUE(side.empty());
    for (int id = 0; id < 16; ++id)
        EXPECT_EQ(board.FindPiece(PieceOf(id)), StartSquare(id)) << id;
    board.ShowSidePieces(kBlack);
    EXPECT_EQ(board.FindPiece(kBlackKing), (Square{0, 4}));
    EXPECT_EQ(board.FindPiece(PieceId{25}), (Square{0, 0}));
    EXPECT_EQ(board.FindPiece(PieceId{21}), (Square{2, 1}));
    EXPECT_EQ(board.FindPiece(PieceId{20}), (Square{3, 8}));
    // Red's list runs in square-index order: row 6 first.
    board.FindPiecesOfSide(kRed, side);
    // Square (6,0) has index 6 * 9 + 0 = 54, the lowest of Red's start squares.
    EXPECT_EQ(side[0], (Square{6, 0}));
    EXPECT_EQ(side[15], (Square{9, 8}));

    board.HideAllPieces();
    EXPECT_EQ(board.FindPiece(kRedKing), (Square{-1, -1}));
    EXPECT_EQ(board.Cell({9, 4}).piece, kRedKing); // hidden, not removed
}

TEST(CQiPan, OwnSideComesFromTheSeat)
{
    CQiPan board;
    EXPECT_TRUE(board.IsOwnPiece(PieceId{4})); // chair 0 plays Red unless the game says otherwise
    board.SetOwnSeat(1);
    EXPECT_TRUE(board.IsOwnPiece(PieceId{20}));
    EXPECT_FALSE(board.IsOwnPiece(PieceId{4}));
    // The second argument names the Red player's chair; own chair 1 equals it, so the Red piece 4
    // is now an own piece.
    board.SetOwnSeat(1, 1); // chair 1 is the Red player's in this game
    EXPECT_TRUE(board.IsOwnPiece(PieceId{4}));
    EXPECT_FALSE(board.IsOwnPiece(kNoPiece)); // an empty square belongs to neither side
    EXPECT_FALSE(board.IsOwnPiece(static_cast<PieceId>(40)));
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
    // The count comes from the list and not from this number: one record gives 1 although it says
    // 77.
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
    // Red's files count down from 9, so column 1 is file 9 - 1 = 8, and the cannon advances 7 - 0
    // = 7 rows.
    EXPECT_EQ(std::string(r.text), Gbk(u8"炮八进七"));
    // Only the destination's mark changed.
    before[(0 * 9 + 1) * 3 + 2] = 1;
    // CellValues holds three ints a square with the mark last, so the mark of (0,1) is at 1 * 3 +
    // 2 = 5. The cannon itself still stands on (7,1), because AppendMove moves no piece.
    EXPECT_EQ(CellValues(board), before);
    Square dest, origin;
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 1);
    EXPECT_EQ(dest, (Square{0, 1}));
    EXPECT_EQ(origin, (Square{-1, -1}));

    // A move from the wire with squares off the board is kept with a safe text and marks nothing.
    MoveInfo bad = info;
    bad.toRow = 12;
    bad.piece = 40;
    // The earlier mark has to go first, or the zero count below could not show that the bad move
    // marks nothing.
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

    // The undo changes only the squares and marks, so the test drops the record from the list
    // itself. The moves are taken back newest first, as each record describes the position just
    // after its own move.
    ASSERT_TRUE(board.UndoMoveOnBoard(1, capture, 0));
    board.MoveList.pop_back();
    EXPECT_EQ(board.Cell({9, 1}).piece, 7);
    EXPECT_EQ(board.Cell({9, 1}).occupied, 1);
    EXPECT_EQ(board.Cell({2, 1}).piece, 21);
    ASSERT_TRUE(board.UndoMoveOnBoard(1, quiet, 0));
    board.MoveList.pop_back();
    EXPECT_EQ(board.Cell({8, 0}).piece, kNoPiece);
    EXPECT_EQ(board.Cell({8, 0}).occupied, 0);
    EXPECT_EQ(CellValues(board), start); // marks gone as well

    MoveRecord bad = quiet;
    // Columns end at 8, so 9 is the first one off the board; the undo must refuse it before it
    // changes a cell.
    bad.toColumn = 9;
    EXPECT_FALSE(board.UndoMoveOnBoard(1, bad, 0));
    EXPECT_EQ(CellValues(board), start);
}

TEST(CQiPan, ReplayedRecordsMoveThePiecesAndMarkTheLastMove)
{
    CQiPan played = StartBoard();
    Play(played, 7, 7, 7, 4);
    Play(played, 0, 7, 2, 6);
    // The Red pawn on (6,4) is the screen for this capture on (3,4).
    Play(played, 7, 4, 3, 4); // the cannon takes the central pawn

    CQiPan replay = StartBoard();
    for (const auto& m : played.MoveList)
        ASSERT_TRUE(replay.ReplayMoveRecord(m));
    EXPECT_EQ(replay.GetMoveCount(), 3);
    for (int i = 0; i < kSquares; ++i) {
        // A square that is not occupied counts as -1, so a piece id left on a hidden square makes
        // no difference.
        EXPECT_EQ(replay.Cells[i].occupied == 1 ? replay.Cells[i].piece : -1,
                  played.Cells[i].occupied == 1 ? played.Cells[i].piece : -1)
            << i;
    }
    Square dest, origin;
    EXPECT_EQ(replay.FindLastMoveMarks(dest, origin), 2);
    EXPECT_EQ(dest, (Square{3, 4}));
    EXPECT_EQ(origin, (Square{7, 4}));
    replay.ClearMarks();
    // The marks are rebuilt from the last record in the list, here the move from (7,4) to (3,4).
    replay.ShowLastMoveMarks();
    EXPECT_EQ(replay.FindLastMoveMarks(dest, origin), 2);
    EXPECT_EQ(origin, (Square{7, 4}));

    MoveRecord bad = played.MoveList[0];
    // A refused record must not enter the list either, so the count stays at 3.
    bad.fromRow = -1;
    EXPECT_FALSE(replay.ReplayMoveRecord(bad));
    EXPECT_EQ(replay.GetMoveCount(), 3);
}

TEST(CQiPan, NoMarksGiveNoSquares)
{
    CQiPan board = StartBoard();
    // Both squares start with real values, to show that the search overwrites them with (-1,-1)
    // when it finds no mark.
    Square dest{1, 1}, origin{2, 2};
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 0);
    EXPECT_EQ(dest, (Square{-1, -1}));
    EXPECT_EQ(origin, (Square{-1, -1}));
    board.ShowLastMoveMarks(); // empty list: nothing marked
    EXPECT_EQ(board.FindLastMoveMarks(dest, origin), 0);
}

} // namespace
