#include "game/board/Perft.h"

namespace {

std::uint64_t Walk(PieceMap& map, Colour colour, int depth)
{
    rules::BoardMoveList moves;
    int n = rules::GenerateLegalMoves(map, colour, moves);
    if (depth == 1)
        return static_cast<std::uint64_t>(n);
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        PieceId captured = map.at[moves[i].to];
        map.at[moves[i].to] = map.at[moves[i].from];
        map.at[moves[i].from] = kNoPiece;
        total += Walk(map, ~colour, depth - 1);
        map.at[moves[i].from] = map.at[moves[i].to];
        map.at[moves[i].to] = captured;
    }
    return total;
}

} // namespace

std::uint64_t Perft(const PieceMap& map, bool redToMove, int depth)
{
    if (depth <= 0)
        return 1;
    PieceMap work = map;
    return Walk(work, redToMove ? kRed : kBlack, depth);
}

std::uint64_t PerftDivide(const PieceMap& map, bool redToMove, int depth,
                          const std::function<void(const rules::BoardMove&, std::uint64_t)>& each)
{
    if (depth <= 0)
        return 1;
    rules::BoardMoveList moves;
    int n = rules::GenerateLegalMoves(map, redToMove ? kRed : kBlack, moves);
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        PieceMap next = map;
        next.Move({SquareAt(moves[i].from), SquareAt(moves[i].to)});
        std::uint64_t count = Perft(next, !redToMove, depth - 1);
        if (each)
            each(moves[i], count);
        total += count;
    }
    return total;
}
