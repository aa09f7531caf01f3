// Where the board stands in its owner's window, where each square is drawn, and which square a point hits.
#include "ViewFixtures.h"
#include "game/board/view/BoardViewState.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

BoardViewState View(int layout, int redAtBottom)
{
    BoardViewState view;
    view.InitLayouts(0);
    view.SetLayout(layout);
    view.SetRedAtBottom(redAtBottom);
    view.PlacePieces();
    return view;
}

} // namespace

// Every square's centre and rectangle in both layouts and both orientations, against the table worked out apart
// from the code (BoardGeometry.txt beside this file).
TEST(BoardGeometry, EverySquareCentreAndRectangleMatchTheTable)
{
    std::ifstream table(QNBE_SOURCE_DIR "/tests/game/board/view/BoardGeometry.txt");
    ASSERT_TRUE(table) << "BoardGeometry.txt missing";
    int rows = 0;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string layout, bottom;
        Square s;
        SquareCentre c;
        BoardRect r;
        in >> layout >> bottom >> s.row >> s.column >> c.x >> c.y >> r.left >> r.top >> r.right >> r.bottom;
        ASSERT_TRUE(in) << line;
        const BoardViewState view = View(layout == "small" ? 1 : 0, bottom == "red" ? 1 : 0);
        SCOPED_TRACE(line);
        EXPECT_EQ(view.Centre(s), c);
        EXPECT_EQ(view.SquareRectOnBoard(s), r);
        ++rows;
    }
    EXPECT_EQ(rows, 2 * 2 * kSquares);
}

TEST(BoardGeometry, MeasuresOfTheTwoLayouts)
{
    const BoardViewState large = View(0, 1);
    const BoardViewState small = View(1, 1);
    EXPECT_EQ(large.Centre({0, 0}), (SquareCentre{42, 41}));
    EXPECT_EQ(large.Centre({9, 8}), (SquareCentre{538, 602}));
    EXPECT_EQ(large.Centre({5, 0}).y - large.Centre({4, 0}).y, 65); // the river
    EXPECT_EQ(small.Centre({5, 0}).y - small.Centre({4, 0}).y, 46);
    EXPECT_EQ(large.Half(), 28);
    EXPECT_EQ(small.Half(), 21);
    EXPECT_EQ(View(1, 0).Centre({0, 0}), (SquareCentre{384, 432}));
    // Black at the bottom is the same board turned by 180 degrees.
    const BoardViewState turned = View(0, 0);
    for (int i = 0; i < kSquares; ++i) {
        const Square s = SquareAt(i);
        EXPECT_EQ(turned.Centre(s), large.Centre({9 - s.row, 8 - s.column}));
    }
    EXPECT_EQ(large.SquareRectOnBoard({10, 0}), BoardRect{});
}

// The board's rectangle from the client size, divisions truncating toward zero (the cases where floor would differ
// are the negative ones: a client narrower than board and player column).
TEST(BoardGeometry, BoardRectangleInTheClient)
{
    struct Case {
        int layout, leftAligned, width, height;
        BoardRect expected;
    };
    const Case cases[] = {
        {0, 0, 1000, 700, {337, 31, 912, 669}}, // 1000 - 575 - (1000 - 575 - 160) / 3 = 337
        {0, 0, 1001, 701, {338, 31, 913, 669}}, // (1001 - 575 - 160) / 3 = 88
        {0, 0, 601, 638, {70, 0, 645, 638}},     // (601 - 575 - 160) / 3 = -44 (floor: -45)
        {0, 0, 1280, 800, {524, 81, 1099, 719}}, // 705 - (1280 - 735) / 3
        {1, 0, 800, 600, {306, 65, 728, 536}}, // small: 378 - (800 - 422 - 160) / 3 = 306, 300 - 235 = 65
        {1, 0, 800, 601, {306, 65, 728, 536}},
        {1, 1, 617, 531, {5, 30, 427, 501}}, // the research dialog: left 5, top (531 - 471) / 2
        {0, 1, 600, 601, {5, -18, 580, 620}}, // (601 - 638) / 2 = -18 (floor: -19)
    };
    for (const Case& c : cases) {
        BoardViewState view = View(c.layout, 1);
        view.SetLeftAligned(c.leftAligned);
        view.SetClientSize({c.width, c.height});
        EXPECT_EQ(view.GetBoardRect(), c.expected) << c.layout << " " << c.leftAligned << " " << c.width << "x" << c.height;
        // Square rectangles follow the board.
        EXPECT_EQ(view.GetSquareRect({9, 8}),
                  view.SquareRectOnBoard({9, 8}).Moved(c.expected.left, c.expected.top));
    }
}

// Hit testing, points relative to the board's top-left: inside half of a centre either way (edges included), the
// gaps between pieces and everything outside the corner squares find nothing.
TEST(BoardGeometry, HitTestOnSquareEdgesGapsAndOutside)
{
    struct Case {
        int layout, redAtBottom, x, y;
        Square expected;
    };
    const Case cases[] = {
        // large, red at the bottom: column 0 spans x 14-70, column 1 76-132, row 0 spans y 13-69
        {0, 1, 42, 41, {0, 0}},
        {0, 1, 14, 13, {0, 0}},     // top-left edge
        {0, 1, 70, 69, {0, 0}},     // bottom-right edge
        {0, 1, 13, 41, {}},         // left of the board's first column
        {0, 1, 42, 12, {}},         // above row 0
        {0, 1, 71, 41, {}},         // the gap between columns 0 and 1
        {0, 1, 72, 41, {}},         // 30 px right of a centre (half is 28, the pitch 62)
        {0, 1, 75, 41, {}},
        {0, 1, 76, 41, {0, 1}},
        {0, 1, 42, 70, {}},         // the gap between rows 0 and 1
        {0, 1, 42, 317, {4, 0}},    // row 4's lower edge (centre 289)
        {0, 1, 42, 318, {}},        // the river, 65 px from row 4 to row 5
        {0, 1, 42, 325, {}},
        {0, 1, 42, 326, {5, 0}},    // row 5's upper edge (centre 354)
        {0, 1, 42, 382, {5, 0}},
        {0, 1, 42, 383, {}},
        {0, 1, 538, 602, {9, 8}},
        {0, 1, 566, 630, {9, 8}},   // last pixel of the widened corner
        {0, 1, 567, 602, {}},       // beyond the right edge
        {0, 1, 538, 631, {}},       // below the bottom edge
        {0, 1, -5, -5, {}},
        {0, 1, 5000, 5000, {}},
        // large, black at the bottom: the turned board
        {0, 0, 42, 41, {9, 8}},
        {0, 0, 538, 602, {0, 0}},
        {0, 0, 72, 41, {}},
        // small, red at the bottom: half 21, column 0 spans x 19-61, column 1 62-104 (no gap: pitch 43)
        {1, 1, 19, 21, {0, 0}},
        {1, 1, 61, 21, {0, 0}},
        {1, 1, 62, 21, {0, 1}},
        {1, 1, 18, 21, {}},
        {1, 1, 40, 63, {0, 0}},
        {1, 1, 40, 64, {1, 0}},
        {1, 1, 40, 214, {4, 0}},    // row 4: centre 214, spans 193-235
        {1, 1, 40, 238, {}},        // the river: rows 4 and 5 are 46 apart
        {1, 1, 40, 239, {5, 0}},
        {1, 1, 384, 432, {9, 8}},
        {1, 1, 406, 432, {}},
        // small, black at the bottom
        {1, 0, 384, 432, {0, 0}},
    };
    CQiPan board = StartBoard();
    BoardView view(board);
    view.State.InitLayouts(0);
    for (const Case& c : cases) {
        view.State.SetLayout(c.layout);
        view.State.SetRedAtBottom(c.redAtBottom);
        view.State.PlacePieces();
        Square s{7, 7};
        const PieceId piece = view.HitTest({c.x, c.y}, s);
        EXPECT_EQ(s, c.expected) << c.layout << " " << c.redAtBottom << " (" << c.x << ", " << c.y << ")";
        const PieceId expectedPiece = IsOnBoard(c.expected) ? board.Cell(c.expected).piece : kNoPiece;
        EXPECT_EQ(piece, expectedPiece) << c.x << ", " << c.y;
    }
}

TEST(BoardGeometry, HitTestGivesTheEmptySquareAndOnlyShownPieces)
{
    CQiPan board = StartBoard();
    BoardView view(board);
    view.State.InitLayouts(0);
    view.State.PlacePieces();
    view.State.SetClientSize({1000, 700}); // the board at (337, 31)
    Square s;
    EXPECT_EQ(view.HitTest(view.State.Centre({4, 4}), s), kNoPiece); // an empty square is still given
    EXPECT_EQ(s, (Square{4, 4}));
    EXPECT_EQ(view.HitTestClient({337 + 42, 31 + 41}, s), board.Cell({0, 0}).piece);
    EXPECT_EQ(s, (Square{0, 0}));
    EXPECT_EQ(view.HitTestClient({42, 41}, s), kNoPiece); // left of the board in the client
    EXPECT_EQ(s, Square{});
    board.Cell({9, 4}).occupied = 0; // a hidden piece is not hit
    EXPECT_EQ(view.HitTest(view.State.Centre({9, 4}), s), kNoPiece);
    EXPECT_EQ(s, (Square{9, 4}));
}
