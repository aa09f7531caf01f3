// BoardViewState is everything the drawing of a board (CQiPan) needs besides the game itself: the measures of the
// two layouts (large 0, small 1) with the orientation, where each square's centre lies, where the board stands in
// its owner's window, the selected piece and its blink phase, and the moving piece of an animation with its
// frames. The board keeps the game (pieces, marks, moves, headers, replay); this state is kept beside it by the
// board's view (BoardView), read by the painting code and written by the owner's clicks and timers. It is plain
// data with the geometry that follows from it, so all of it can be tested without a widget.
//
// Coordinates are the owner window's logical pixels at the layouts' own sizes (a window drawn larger scales them
// as a whole). Square centres are relative to the board image's top-left corner. Red at the bottom:
// x = column * pitch + x0, y = row * pitch + y0 for rows 0-4 and (row - 5) * pitch + y5 for rows 5-9; Black at the
// bottom the board is turned by 180 degrees. Only drawing changes with the orientation: squares, ids and lists
// stay the same. A piece is drawn in the piece-sized square rectangle whose top-left is centre - half, with
// half = (piece width + 1) / 2. Rectangles are left, top, right, bottom with right and bottom outside.
#pragma once

#include "game/board/BoardTypes.h"

#include <cstdint>

// The measures of one of the two board layouts and whether Red is drawn at the bottom.
struct BoardLayout {
    std::int32_t boardWidth = 0;
    std::int32_t boardHeight = 0;
    std::int32_t pitch = 0;    // distance of neighbouring square centres
    std::int32_t column0X = 0; // x of the centre of column 0
    std::int32_t row0Y = 0;    // y of the centre of row 0
    std::int32_t row5Y = 0;    // y of the centre of row 5 (the river is wider than the pitch)
    std::int32_t pieceWidth = 0;
    std::int32_t pieceHeight = 0;
    std::int32_t redAtBottom = 1; // 1 when Red, the local player's side, is drawn at the bottom
};

struct BoardRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // True when the rectangles share a pixel.
    bool Intersects(const BoardRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    BoardRect United(const BoardRect& o) const;
    BoardRect Moved(std::int32_t dx, std::int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const BoardRect&, const BoardRect&) = default;
};

// A point, and where a square's centre is drawn relative to the board image's top-left corner.
struct SquareCentre {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const SquareCentre&, const SquareCentre&) = default;
};
using BoardPoint = SquareCentre;

// The size of the owner window's client area, in the layouts' pixels.
struct ClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The selected piece, its square, the owner's blink timer and the blink phase (1 while the piece is drawn).
struct BoardSelection {
    PieceId piece = kNoPiece;
    Square square;
    std::int32_t blinkTimer = 0;
    std::int32_t blinkPhase = 0;
};

// A moving piece between two squares, in frames; flags 4 marks a take-back, whose chair is handed over. The
// animation runs while timerId is not 0. After the tick that had frame k as its current frame, the piece is shown
// at frame min(k, frameCount - 1); before the first tick it is not shown.
struct BoardAnimation {
    static constexpr int kMaxFrames = 6;
    PieceId piece = kNoPiece;
    Square from;
    Square to;
    std::int32_t timerId = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;
    std::int32_t flags = 0;
    std::int32_t chair = 0;
    BoardRect frames[kMaxFrames] = {}; // frame rectangles relative to the board's top-left corner
};

class BoardViewState
{
public:
    // The board's place in a left-aligned owner (the research dialog) and in the table view.
    static constexpr int kLeftAlignedLeft = 5;
    static constexpr int kPlayerColumnWidth = 160;

    // Fills both layouts with their measures; the red-at-bottom flags are 1 when the user sits in chair 0.
    void InitLayouts(int userChair = 0);
    void SetLayout(int index) { LayoutIndex = index == 1 ? 1 : 0; }
    // Sets the red-at-bottom flag of both layouts (takes effect at the next PlacePieces).
    void SetRedAtBottom(int redAtBottom);
    void SetLeftAligned(int leftAligned) { LeftAligned = leftAligned ? 1 : 0; }
    // The owner window's client size, which places the board (the owner sets it whenever it changes).
    void SetClientSize(ClientSize size) { Client = size; }
    const BoardLayout& Layout() const { return Layouts[LayoutIndex]; }
    // Half the piece width, rounded up: a piece's rectangle starts that far left of and above its centre.
    int Half() const { return (Layout().pieceWidth + 1) / 2; }

    // The view's part of a reset: zeroes the selection, then PlacePieces.
    void ResetBoard();
    // The view's part of placing the pieces: every square's centre for the current layout and orientation.
    void PlacePieces();
    SquareCentre Centre(Square s) const { return Centres[IndexOf(s)]; }

    // The board's rectangle in the owner's client coordinates: left-aligned at x 5, centred vertically; otherwise
    // right of the player column, a third of the room left beside it (integer divisions truncating toward zero).
    BoardRect GetBoardRect() const;
    // The piece-sized rectangle of a square in client coordinates (empty for a square off the board), and the
    // same relative to the board's top-left corner.
    BoardRect GetSquareRect(Square s) const;
    BoardRect SquareRectOnBoard(Square s) const;
    // The square under a point relative to the board's top-left corner: a square is hit within half of its centre
    // either way (the gaps between pieces hit nothing); Square{} unless both row and column are found.
    Square FindSquare(BoardPoint point) const;

    // Computes the frame count and rectangles of Animation from its start and end squares: one frame for every
    // 10 (large) or 8 (small) pixels of the way, at most 6, the last exactly the end square's rectangle. Gives
    // the count; 0 when the squares are the same or off the board (no frames, nothing to divide by).
    int PlanAnimation();
    // A frame rectangle in client coordinates; empty for an index outside the plan.
    BoardRect GetFrameRect(int index) const;
    // The frame the moving piece is shown at (see BoardAnimation), -1 when none is shown.
    int ShownFrame() const;
    bool IsAnimating() const { return Animation.timerId != 0; }

    // Selects the piece standing on the square (the blink starts with the piece drawn), or clears the selection.
    void Select(PieceId piece, Square square);
    void ClearSelection() { Selection = BoardSelection{}; }
    // True when the selected piece is blinked off its square at the moment.
    bool IsBlinkedOff(Square s) const { return Selection.piece != kNoPiece && Selection.square == s && !Selection.blinkPhase; }

    // Data members, in the order of the board's data model.
    BoardLayout Layouts[2];
    std::int32_t LayoutIndex = 0;
    BoardSelection Selection;
    BoardAnimation Animation;
    ClientSize Client;
    std::int32_t LeftAligned = 0;
    SquareCentre Centres[kSquares] = {};
};
