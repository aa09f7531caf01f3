#include "ViewFixtures.h"

MoveRecord Play(CQiPan& board, Square from, Square to)
{
    const MoveInfo info = ClientMove(board, from, to);
    board.ClearMarks();
    board.AppendMove(info);
    board.Cell(to) = {PieceOf(info.piece), 1, 1};
    board.Cell(from) = {kNoPiece, 0, 2};
    return board.MoveList.back();
}

int PiecesOnBoard(const CQiPan& board)
{
    int n = 0;
    for (const BoardCell& c : board.Cells)
        n += c.occupied == 1 && c.piece != kNoPiece ? 1 : 0;
    return n;
}

BoardRect RecordingOwner::TakeArea()
{
    BoardRect area;
    for (const BoardRect& r : invalidated)
        area = area.United(r);
    invalidated.clear();
    return area;
}
