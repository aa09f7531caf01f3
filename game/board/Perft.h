// Perft: the number of move sequences of a given length from a position, walking the board's legal-move
// generator. A standard check of a move generator against published counts and other engines.
#pragma once

#include "game/board/MoveRules.h"

#include <cstdint>
#include <functional>

// The number of leaf positions `depth` moves from the position (1 for depth 0).
std::uint64_t Perft(const PieceMap& map, bool redToMove, int depth);

// Perft split by root move: `each` is called for every legal root move (in generator order) with its count at
// depth - 1; returns the total.
std::uint64_t PerftDivide(const PieceMap& map, bool redToMove, int depth,
                          const std::function<void(const rules::BoardMove&, std::uint64_t)>& each);
