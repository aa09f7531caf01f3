// Boards and moves shared by the board, view and record tests: the start position, positions with only some
// pieces, and the record of a move made as a client makes it (flags and chased pieces from EvaluateMove). Each
// folder's fixtures then put the move on the squares the way its tests need.
#pragma once

#include "game/board/CQiPan.h"

#include <array>
#include <initializer_list>

// A board in the start position with an empty move list.
inline CQiPan StartBoard()
{
    CQiPan board;
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    board.ClearMoveList();
    return board;
}

// A board with only these pieces (id, row, column), all shown, and an empty move list.
inline CQiPan PositionBoard(std::initializer_list<std::array<int, 3>> pieces)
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

// The record of the move of the piece on `from` to `to` as a client makes it, numbered after the board's moves;
// nothing on the board changes.
inline MoveInfo ClientMove(CQiPan& board, Square from, Square to)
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
    return info;
}
