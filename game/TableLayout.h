// TableLayout: where the table view draws each of its parts, in client coordinates of the view at its own pixel
// sizes, computed from the board's rectangle and the client size: the player column left of the board with both
// panels (side 0 above, side 1 below), their portraits, names, clocks, turn marks and (ranked rooms) rank ribbons,
// the ranked emblem above the column, the QR card at the bottom left, the waiting strip on the board, and the
// places of the ready and QR buttons. Divisions truncate toward zero, as the view has always placed them.
#pragma once

#include <cstdint>

// A rectangle: left, top, right, bottom, with right and bottom outside.
struct ViewRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(std::int32_t x, std::int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct ViewSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct TableLayout {
    // Where the two digit groups of a clock are drawn relative to the clock rectangle's top-left.
    static constexpr int kDigitWidth = 14;
    static constexpr int kDigitHeight = 15;
    // The player column's picture reaches this far below the column rectangle.
    static constexpr int kColumnExtension = 130;
    static constexpr int kButtonWidth = 89;
    static constexpr int kButtonHeight = 41;

    ViewRect column;
    ViewRect panel[2];
    ViewRect portrait[2];
    ViewRect name[2];
    ViewRect totalClock[2];
    ViewRect countdown[2];
    ViewRect turnMark[2];
    ViewRect level[2]; // ranked rooms: the ribbon behind the rank title
    ViewRect logo;     // ranked rooms: the emblem above the column
    ViewRect qr;
    ViewRect waiting;
    ViewRect readyButton; // the ready button (and the unused button beside it), centred on the board
    ViewRect qrButton;

    // `board`: the board's rectangle; `client`: the client size; `levelImage`, `logoImage`: the sizes of the
    // ranked pictures (zero when none).
    static TableLayout Compute(const ViewRect& board, ViewSize client, ViewSize levelImage = {},
                               ViewSize logoImage = {});
    // The column rectangle extended downward, with coordinates below 0 taken as 0: where the column picture goes.
    ViewRect ColumnPicture() const;
};
