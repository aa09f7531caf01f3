// Boards for the tests: the start position, positions with only some pieces, and moves made as a client makes
// them (flags and chased pieces from EvaluateMove, recorded with AppendMove, then made on the squares).
#pragma once

#include "game/board/CQiPan.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

// A board in the start position with an empty move list.
CQiPan StartBoard();

// A board with only these pieces (id, row, column), all shown, and an empty move list.
CQiPan PositionBoard(std::initializer_list<std::array<int, 3>> pieces);

// Makes the move of the piece on (fr, fc) to (tr, tc) as a client does; returns the record it appended.
MoveRecord Play(CQiPan& board, int fr, int fc, int tr, int tc);

// The 90 cells as a comparable value.
std::vector<int> CellValues(const CQiPan& board);

// A list of squares as text "(r,c) (r,c)" for readable failures.
std::string SquaresText(const Square* list, int count);

// A list of squares of a FixedList as text.
template <typename List> std::string SquaresText(const List& list)
{
    return SquaresText(list.begin(), list.size());
}
