// perft DEPTH [FEN]: walks the board's legal-move generator from the start position (or the FEN) and prints one
// line per root move ("a0a1: 12", files a-i from Red's left, ranks 0-9 from Red's back rank), then a last line
// holding only the total number of leaf positions.
#include "game/board/Perft.h"
#include "game/board/BoardFen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string SquareName(int index)
{
    int row = index / kColumns, column = index % kColumns;
    return std::string{static_cast<char>('a' + column), static_cast<char>('0' + (9 - row))};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: perft DEPTH [FEN]\n");
        return 2;
    }
    char* end = nullptr;
    long depth = std::strtol(argv[1], &end, 10);
    if (!end || *end || depth < 0 || depth > 8) {
        std::fprintf(stderr, "perft: DEPTH must be a number from 0 to 8\n");
        return 2;
    }
    PieceMap map = StartPieceMap();
    bool redToMove = true;
    if (argc == 3 && !ParseFen(argv[2], map, redToMove)) {
        std::fprintf(stderr, "perft: not a position: %s\n", argv[2]);
        return 2;
    }
    std::uint64_t total =
        PerftDivide(map, redToMove, static_cast<int>(depth), [](const rules::BoardMove& m, std::uint64_t count) {
            std::printf("%s%s: %llu\n", SquareName(m.from).c_str(), SquareName(m.to).c_str(),
                        static_cast<unsigned long long>(count));
        });
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
