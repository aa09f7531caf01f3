// Where the table view's parts go, for a board in the large layout at the view's usual size and for a short view.
#include "game/TableLayout.h"

#include <gtest/gtest.h>

TEST(TableLayout, PartsAroundTheBoard)
{
    // A 1000 x 700 view: the large board (575 x 638) stands at x 337, y 31.
    const ViewRect board{337, 31, 912, 669};
    const TableLayout t = TableLayout::Compute(board, {1000, 700}, {22, 110}, {210, 150});
    EXPECT_EQ(t.column, (ViewRect{88, 118, 248, 582}));
    EXPECT_EQ(t.panel[0], (ViewRect{94, 145, 204, 265}));
    EXPECT_EQ(t.panel[1], (ViewRect{94, 357, 204, 477}));
    EXPECT_EQ(t.portrait[0], (ViewRect{99, 146, 200, 266}));
    EXPECT_EQ(t.portrait[1], (ViewRect{99, 359, 200, 479}));
    EXPECT_EQ(t.name[1], (ViewRect{102, 487, 239, 517}));
    EXPECT_EQ(t.totalClock[1], (ViewRect{151, 509, 221, 524}));
    EXPECT_EQ(t.countdown[1], (ViewRect{151, 531, 221, 546}));
    EXPECT_EQ(t.turnMark[0], (ViewRect{205, 169, 237, 201}));
    EXPECT_EQ(t.level[1], (ViewRect{59, 359, 81, 469}));
    EXPECT_EQ(t.logo, (ViewRect{63, -62, 273, 88}));
    EXPECT_EQ(t.qr, (ViewRect{50, 350, 243, 613}));
    EXPECT_EQ(t.waiting, (ViewRect{487, 495, 761, 523}));
    EXPECT_EQ(t.readyButton, (ViewRect{580, 330, 669, 371}));
    EXPECT_EQ(t.qrButton, (ViewRect{10, 613, 81, 690}));
    EXPECT_EQ(t.ColumnPicture(), (ViewRect{88, 118, 248, 712}));
    // The column's picture has the size of the skin's column picture (160 x 594).
    EXPECT_EQ(t.ColumnPicture().Width(), 160);
    EXPECT_EQ(t.ColumnPicture().Height(), 594);
}

TEST(TableLayout, DivisionsTruncateTowardZeroAndThePictureStaysInTheView)
{
    // Odd sizes and a view shorter than the column: halves truncate, and the picture's top is kept at 0.
    const ViewRect board{-3, -41, 572, 597};
    const TableLayout t = TableLayout::Compute(board, {600, 401});
    EXPECT_EQ(t.column.left, -1 - 80);
    EXPECT_EQ(t.column.top, 200 - 232);
    EXPECT_EQ(t.ColumnPicture().left, 0);
    EXPECT_EQ(t.ColumnPicture().top, 0);
    EXPECT_EQ(t.ColumnPicture().bottom, 200 + 232 + 130);
    EXPECT_TRUE(t.level[0].IsEmpty()) << "no ribbon picture, no ribbon";
    EXPECT_EQ(t.waiting.top, -41 + 638 * 3 / 4 - 14);
}
