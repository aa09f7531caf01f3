#include "ViewFixtures.h"

CQiPan StartBoard()
{
    CQiPan board;
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    board.ClearMoveList();
    return board;
}

CQiPan PositionBoard(std::initializer_list<std::array<int, 3>> pieces)
{
    CQiPan board = StartBoard();
    for (BoardCell& c : board.Cells)
        c = BoardCell{};
    for (const auto& p : pieces) {
        BoardCell& c = board.Cell({p[1], p[2]});
        c.piece = PieceOf(p[0]);
        c.occupied = 1;
    }
    return board;
}

MoveRecord Play(CQiPan& board, Square from, Square to)
{
    const PieceMap map = board.Pieces();
    const PieceId piece = map.Get(from);
    ChasedList chased;
    MoveInfo info;
    info.piece = piece;
    info.fromRow = from.row;
    info.fromColumn = from.column;
    info.toRow = to.row;
    info.toColumn = to.column;
    info.captured = map.Get(to);
    info.flags = board.EvaluateMove(piece, {from, to}, &chased);
    for (int i = 0; i < chased.size(); ++i)
        info.chased[i] = map.Get(chased[i]);
    info.moveNumber = board.GetMoveCount() + 1;
    board.ClearMarks();
    board.AppendMove(info);
    board.Cell(to) = {piece, 1, 1};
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
