// BoardViewState is everything the drawing of a board (CQiPan) needs besides the game itself: the measures of the
// two layouts (large 0, small 1) with the orientation, where each square's centre lies, the selected piece and its
// blink phase, the moving piece of an animation with its frames, the skin images and the window drawn into. The
// board keeps the game (pieces, marks, moves, headers, replay); this state is kept beside it by the same owner
// (the table view, the research dialog), read by the painting code and written by the owner's clicks and timers.
// It is plain data with the geometry that follows from it, so the flow can be tested without a widget.
//
// Square centres are relative to the board image's top-left corner. Red at the bottom: x = column * pitch + x0,
// y = row * pitch + y0 for rows 0-4 and (row - 5) * pitch + y5 for rows 5-9; Black at the bottom the board is
// turned by 180 degrees. Only drawing changes with the orientation: squares, ids and lists stay the same.
#pragma once

#include "game/board/BoardTypes.h"

#include <cstdint>

class QWidget;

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
};

// Where a square's centre is drawn, relative to the board image's top-left corner.
struct SquareCentre {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The selected piece, its square, the owner's blink timer and the blink phase (1 while the piece is drawn).
struct BoardSelection {
    PieceId piece = kNoPiece;
    Square square;
    std::int32_t blinkTimer = 0;
    std::int32_t blinkPhase = 0;
};

// A moving piece between two squares, in frames; flags 4 marks a take-back, whose chair is handed over.
struct BoardAnimation {
    PieceId piece = kNoPiece;
    Square from;
    Square to;
    std::int32_t timerId = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;
    std::int32_t flags = 0;
    std::int32_t chair = 0;
    BoardRect frames[6] = {}; // frame rectangles relative to the board's top-left corner
};

// Opaque handles of images that the skin library or the drawing code own.
using BoardImageHandle = const void*;

class BoardViewState
{
public:
    // Fills both layouts with their measures; the red-at-bottom flags are 1 when the user sits in chair 0.
    void InitLayouts(int userChair = 0);
    void SetLayout(int index) { LayoutIndex = index == 1 ? 1 : 0; }
    // Sets the red-at-bottom flag of both layouts (takes effect at the next PlacePieces).
    void SetRedAtBottom(int redAtBottom);
    void SetOwnerWindow(QWidget* window) { OwnerWindow = window; }
    void SetLeftAligned(int leftAligned) { LeftAligned = leftAligned ? 1 : 0; }
    const BoardLayout& Layout() const { return Layouts[LayoutIndex]; }

    // The view's part of a reset: zeroes the selection, then PlacePieces.
    void ResetBoard();
    // The view's part of placing the pieces: every square's centre for the current layout and orientation.
    void PlacePieces();
    SquareCentre Centre(Square s) const { return Centres[IndexOf(s)]; }

    // Selects the piece standing on the square (the blink starts with the piece drawn), or clears the selection.
    void Select(PieceId piece, Square square);
    void ClearSelection() { Selection = BoardSelection{}; }

    // Data members, in the order of the board's data model.
    BoardLayout Layouts[2];
    std::int32_t LayoutIndex = 0;
    BoardSelection Selection;
    BoardAnimation Animation;
    BoardImageHandle PieceSheets[2] = {}; // large, small
    BoardImageHandle BoardImages[2] = {}; // large, small
    QWidget* OwnerWindow = nullptr;
    std::int32_t LeftAligned = 0;
    SquareCentre Centres[kSquares] = {};
    BoardImageHandle MarkImages[4] = {}; // destination large/small, origin large/small
};
