// The move rules of the board, as plain functions over a PieceMap (the pieces that stand on the 90 squares).
//
// Legal destinations come in three stages: the squares a piece's movement pattern gives on an empty board
// (GetCandidateMoves), the blocking rules (FilterBlockedMoves: knight leg, elephant eye, rook path, cannon screen,
// kings that may not face each other) and the removal of moves that leave the mover's king attacked
// (FilterSelfCheck). Lists keep their order through the filters. Every function that tries a move does so on a
// copy of the map, so the map it is given never changes.
#pragma once

#include "game/board/BoardTypes.h"

#include <array>
#include <cstdint>

// One PieceId per square, kNoPiece where no piece stands (an empty square or a hidden piece).
struct PieceMap {
    std::array<PieceId, kSquares> at;

    PieceMap() { at.fill(kNoPiece); }
    PieceId Get(int row, int column) const { return at[row * kColumns + column]; }
    PieceId At(int square) const { return at[square]; }
    PieceId Get(Square s) const { return at[IndexOf(s)]; }
    void Set(Square s, PieceId piece) { at[IndexOf(s)] = piece; }
    // The move of the piece on m.from to m.to; whatever stood on m.to is gone.
    void Move(MoveSquares m)
    {
        PieceId piece = Get(m.from);
        Set(m.from, kNoPiece);
        Set(m.to, piece);
    }
};

// The standard start position with all 32 pieces.
PieceMap StartPieceMap();

namespace rules {

// The squares the piece could reach from its square on an empty board, clipped to the board, in the fixed order
// of its movement pattern. Returns how many (0 for a square off the board or an invalid piece).
int GetCandidateMoves(PieceId piece, Square from, SquareList& out);

// Removes the destinations the blocking rules forbid; with dropOwn 1 also those holding a piece of the mover's
// colour. Returns how many are left (in order).
int FilterBlockedMoves(const PieceMap& map, PieceId piece, Square from, SquareList& list, int dropOwn);

// Removes the destinations after which the mover's king would be attacked (or face the other king).
int FilterSelfCheck(const PieceMap& map, PieceId piece, Square from, SquareList& list);

// The legal destinations of the piece on `from`: candidates, blocking with dropOwn 1, self-check.
int GetLegalMoves(const PieceMap& map, PieceId piece, Square from, SquareList& out);

// 1 when the square is in the list.
int IsTargetInList(Square target, const SquareList& list);

// Number of pieces strictly between two columns of a row / two rows of a column (0 for squares off the board).
int CountBetweenInRow(const PieceMap& map, int row, int columnA, int columnB);
int CountBetweenInColumn(const PieceMap& map, int column, int rowA, int rowB);

// The first square in index order holding the piece; Square{} when it is not on the board.
Square FindPiece(const PieceMap& map, PieceId piece);

// The squares of every piece of that colour, in square-index order. Returns how many.
int FindPiecesOfSide(const PieceMap& map, Colour colour, SideList& out);

// 1 when the kings face each other on an open column, or when the piece on its square could move onto the
// square of the enemy king (the king of the other colour); 0 when that king is not on the board.
int AttacksKing(const PieceMap& map, PieceId piece, Square from);

// True when some piece of the colour attacks the other colour's king (AttacksKing for each of its pieces).
bool SideAttacksKing(const PieceMap& map, Colour colour);

// 1 when the piece on `from` reaches the target after the blocking rules (dropOwn as above); 0 when either square
// is off the board.
int CanReach(const PieceMap& map, Square target, PieceId piece, Square from, int dropOwn);

// A move of the piece on square index `from` to square index `to`, as the generator of a whole side gives it.
struct BoardMove {
    std::int8_t from;
    std::int8_t to;
};
inline constexpr int kMaxSideMoves = kSquares * kSquareListSize;
using BoardMoveList = FixedList<BoardMove, kMaxSideMoves>;

// Every legal move of the colour, piece by piece in square-index order, each piece's in its candidate order.
int GenerateLegalMoves(const PieceMap& map, Colour colour, BoardMoveList& out);

} // namespace rules
