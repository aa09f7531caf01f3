/*
 * Checks move generation by counting the positions reached after a fixed number of moves and
 * comparing the totals with known values. Positions come from StartPieceMap or from FEN text
 * through ParseFen, which also gives the side to move. PerftDivide is checked against Perft
 * itself, and the FEN reader and writer against the start position and malformed texts.
 */
#include "game/board/Perft.h"
#include "game/board/BoardFen.h"

#include <gtest/gtest.h>

namespace {

const char* const kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

TEST(Perft, StartPositionCounts)
{
    const std::uint64_t expected[] = {1, 44, 1920, 79666, 3290240};
    // Depth 0 counts the position itself, hence 1; depth 1 counts Red's 44 first moves.
    for (int depth = 0; depth <= 4; ++depth)
        EXPECT_EQ(Perft(StartPieceMap(), true, depth), expected[depth]) << "depth " << depth;
}

TEST(Perft, PublishedCountsOfMiddleGamePositions)
{
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    } cases[] = {
        {"4kcP1N/8n/3rb4/9/9/9/9/3p1A3/4K4/5CB2 w", 4, 92741},
        {"1rbaka2R/5r3/6n2/2p1p1p2/4P1bP1/PpC3Bc1/1nPR2P2/2N2AN2/1c2K1p2/2BAC4 w", 1, 49},
        {"1rbaka2R/5r3/6n2/2p1p1p2/4P1bP1/PpC3Bc1/1nPR2P2/2N2AN2/1c2K1p2/2BAC4 w", 4, 4485547},
    };
    for (const auto& c : cases) {
        PieceMap map;
        bool red = false;
        ASSERT_TRUE(ParseFen(c.fen, map, red)) << c.fen;
        EXPECT_EQ(Perft(map, red, c.depth), c.nodes) << c.fen;
    }
}

TEST(Perft, DivideSplitsTheTotalByRootMove)
{
    // Each root move's count is the perft of the position after it.
    std::uint64_t sum = 0;
    int roots = 0;
    std::uint64_t total = PerftDivide(StartPieceMap(), true, 2, [&](const rules::BoardMove& m, std::uint64_t n) {
        // Each root move starts from a fresh start position, so moves do not pile up. With one of
        // the two plies used, Black is to move and one ply remains.
        PieceMap next = StartPieceMap();
        next.Move({SquareAt(m.from), SquareAt(m.to)});
        EXPECT_EQ(n, Perft(next, false, 1));
        sum += n;
        ++roots;
    });
    EXPECT_EQ(roots, 44);
    EXPECT_EQ(total, 1920u);
    EXPECT_EQ(sum, total);

    // Root moves come piece by piece in square order: Red's first pieces are the pawns of row 6.
    std::vector<std::pair<int, int>> first;
    PerftDivide(StartPieceMap(), true, 1, [&](const rules::BoardMove& m, std::uint64_t) {
        if (first.size() < 3)
            first.push_back({m.from, m.to});
    });
    // Index 54 is (6,0) and 45 is (5,0), one row forward; the pawns stand on every second column,
    // so the next starts are 56 and 58.
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{54, 45}, {56, 47}, {58, 49}}));
}

TEST(Perft, FenRoundTripAndRefusals)
{
    PieceMap map;
    bool red = false;
    ASSERT_TRUE(ParseFen(kStartFen, map, red));
    EXPECT_TRUE(red);
    EXPECT_EQ(map.at, StartPieceMap().at); // ids in the order met are the start ids
    EXPECT_EQ(ToFen(map, true), kStartFen);
    // The letters h and e are read as the same pieces as n and b, so this text gives the same map
    // with Black to move.
    ASSERT_TRUE(ParseFen("rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR b", map, red));
    EXPECT_FALSE(red);
    EXPECT_EQ(map.at, StartPieceMap().at);

    const char* bad[] = {
        "",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9 w",             // nine ranks
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR/9 w", // eleven
        "rnbakabnr/8/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",   // a short rank
        "rnbakabnrr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",  // a long rank
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w",   // unknown letter
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKKBNR w",   // two Red kings
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x",   // unknown side
    };
    // Each text breaks one rule, so a single missing check in ParseFen shows up as its own
    // failure.
    for (const char* fen : bad)
        EXPECT_FALSE(ParseFen(fen, map, red)) << fen;
}

} // namespace
