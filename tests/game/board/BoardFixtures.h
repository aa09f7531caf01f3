// Boards for the tests: the start position, positions with only some pieces, and moves made as a client makes
// them (flags and chased pieces from EvaluateMove, recorded with AppendMove, then made on the squares).
#pragma once

#include "BoardSetup.h"
#include "game/board/CQiPan.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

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
