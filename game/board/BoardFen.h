// Positions in the usual FEN of xiangqi engines: ten ranks from Black's back rank (row 0) to Red's (row 9),
// upper case Red, k king, a advisor, b or e elephant, n or h knight, r rook, c cannon, p pawn, then "w" (or "r")
// for Red or "b" for Black to move. The pieces get PieceIds in the order they are met: each the first free id
// of its kind and colour (pawns 0-4, cannons 5-6, ..., +16 for Black).
#pragma once

#include "game/board/MoveRules.h"

#include <string>

// Fills map and redToMove from a FEN; false (map untouched) when the text is no position: a wrong rank or file
// count, an unknown letter, more pieces of a kind than a side has, or an unknown side.
bool ParseFen(const std::string& fen, PieceMap& map, bool& redToMove);

// The FEN of a position ("rnbakabnr/9/... w"), with the letters n and b.
std::string ToFen(const PieceMap& map, bool redToMove);
