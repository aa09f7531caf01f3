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

// One PieceId per square, -1 where no piece stands (an empty square or a hidden piece).
struct PieceMap {
    std::array<std::int8_t, kSquares> at;

    PieceMap() { at.fill(-1); }
    int Get(int row, int column) const { return at[row * kColumns + column]; }
    int At(int square) const { return at[square]; }
    void Set(int row, int column, int piece) { at[row * kColumns + column] = static_cast<std::int8_t>(piece); }
    int Get(Square s) const { return Get(s.row, s.column); }
    // The move of the piece on `from` to `to`; whatever stood on `to` is gone.
    void Move(Square from, Square to)
    {
        int piece = Get(from);
        Set(from.row, from.column, -1);
        Set(to.row, to.column, piece);
    }
};

// The standard start position with all 32 pieces.
PieceMap StartPieceMap();

namespace rules {

// The squares the piece could reach from (row, column) on an empty board, clipped to the board, in the fixed
// order of its movement pattern; out has room for 20. 0 for a square off the board or an invalid piece.
int GetCandidateMoves(int piece, int row, int column, Square* out);

// Removes the destinations the blocking rules forbid; with dropOwn 1 also those holding a piece of the mover's
// colour. Returns how many are left (at the front of list, in order).
int FilterBlockedMoves(const PieceMap& map, int piece, int row, int column, int count, Square* list, int dropOwn);

// Removes the destinations after which the mover's king would be attacked (or face the other king).
int FilterSelfCheck(const PieceMap& map, int piece, int row, int column, int count, Square* list);

// The legal destinations of the piece on (row, column): candidates, blocking with dropOwn 1, self-check.
int GetLegalMoves(const PieceMap& map, int piece, int row, int column, Square* out);

// 1 when (row, column) is among the first count entries of list.
int IsTargetInList(int row, int column, int count, const Square* list);

// Number of pieces strictly between two columns of a row / two rows of a column (0 for squares off the board).
int CountBetweenInRow(const PieceMap& map, int row, int columnA, int columnB);
int CountBetweenInColumn(const PieceMap& map, int column, int rowA, int rowB);

// The first square in index order holding the piece; (-1, -1) when it is not on the board.
Square FindPiece(const PieceMap& map, int piece);

// The squares of every piece of that colour (kRed or kBlack), in square-index order; out has room for 90.
int FindPiecesOfSide(const PieceMap& map, int colour, Square* out);

// 1 when the kings face each other on an open column, or when the piece on (row, column) could move onto the
// square of the enemy king (the king of the other colour); 0 when that king is not on the board.
int AttacksKing(const PieceMap& map, int piece, int row, int column);

// True when some piece of the colour attacks the other colour's king (AttacksKing for each of its pieces).
bool SideAttacksKing(const PieceMap& map, int colour);

// 1 when the piece on (row, column) reaches the target after the blocking rules (dropOwn as above); 0 when any
// coordinate is off the board.
int CanReach(const PieceMap& map, int targetRow, int targetColumn, int piece, int row, int column, int dropOwn);

// A move of the piece on `from` to `to`, as the generator of a whole side gives it.
struct BoardMove {
    std::int8_t from;
    std::int8_t to;
};
inline constexpr int kMaxSideMoves = kSquares * kSquareListSize;

// Every legal move of the colour, piece by piece in square-index order, each piece's in its candidate order.
int GenerateLegalMoves(const PieceMap& map, int colour, BoardMove* out);

} // namespace rules
