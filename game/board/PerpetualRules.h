// The system's own rules against perpetual check (连将) and perpetual chase (连抓).
//
// They count, and never look at repeated positions. A move is a perpetual check when it gives check and the
// mover's previous moves were all checks: the last 6 by the same piece, or the last 12 by at most two pieces
// (once 24 moves were made), or the last 18 by at most three (once 36 were made). It is a perpetual chase when
// the mover's last three moves were made by the same piece, each chasing the same knight, elephant, advisor,
// rook or cannon, which fled each time, and this move chases it again. A chased piece is an enemy piece that the
// moving piece attacks from its new square and that no other piece of its own side protects; a move attacking
// five or more of them counts as chasing none. Every record of a move list keeps its chased pieces and its check
// flag, so the rules read the list and the position only.
#pragma once

#include "game/board/MoveRecord.h"
#include "game/board/MoveRules.h"

#include <span>
#include <string>

namespace rules {

// The squares of the pieces of that colour that no other piece of the same colour protects (reaches with the
// blocking rules, its own pieces allowed on the target), in square-index order. Returns how many.
int FindUnprotectedPieces(const PieceMap& map, Colour colour, SideList& out);

// Keeps the entries of list that hold an unprotected piece of the other colour than the piece's; 0 (the list
// emptied) when the list is empty, the square is off the board or the other colour has no unprotected piece.
int FilterChased(const PieceMap& map, PieceId piece, Square from, SquareList& list);

// The squares (1-4) of the unprotected enemy pieces the piece attacks from its square; 0 (the list emptied) when
// there are none or five or more.
int GetChasedPieces(const PieceMap& map, PieceId piece, Square from, SquareList& out);

// 1 when the move of the piece would continue a perpetual check, given the moves made so far (the last one the
// opponent's).
int IsPerpetualCheck(const PieceMap& map, std::span<const MoveRecord> moves, PieceId piece, MoveSquares move);

// 1 when that move would continue a perpetual chase.
int IsPerpetualChase(const PieceMap& map, std::span<const MoveRecord> moves, PieceId piece, MoveSquares move);

} // namespace rules

// The texts of the refusal box (GBK): its caption and the two refusals.
const std::string& PerpetualCaption();
const std::string& PerpetualChaseText();
const std::string& PerpetualCheckText();
