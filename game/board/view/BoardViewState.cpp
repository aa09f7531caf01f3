#include "game/board/view/BoardViewState.h"

void BoardViewState::InitLayouts(int userChair)
{
    //                 width height pitch x0  y0   y5  pw  ph
    Layouts[0] = {575, 638, 62, 42, 41, 354, 55, 55, 1};
    Layouts[1] = {422, 471, 43, 40, 42, 260, 41, 41, 1};
    SetRedAtBottom(userChair == 0 ? 1 : 0);
}

void BoardViewState::SetRedAtBottom(int redAtBottom)
{
    Layouts[0].redAtBottom = Layouts[1].redAtBottom = redAtBottom ? 1 : 0;
}

void BoardViewState::ResetBoard()
{
    ClearSelection();
    PlacePieces();
}

void BoardViewState::PlacePieces()
{
    const BoardLayout& l = Layout();
    for (int i = 0; i < kSquares; ++i) {
        const Square s = SquareAt(i);
        SquareCentre& c = Centres[i];
        if (l.redAtBottom) {
            c.x = s.column * l.pitch + l.column0X;
            c.y = s.row <= 4 ? s.row * l.pitch + l.row0Y : (s.row - 5) * l.pitch + l.row5Y;
        } else {
            c.x = (8 - s.column) * l.pitch + l.column0X;
            c.y = s.row >= 5 ? (9 - s.row) * l.pitch + l.row0Y : (4 - s.row) * l.pitch + l.row5Y;
        }
    }
}

void BoardViewState::Select(PieceId piece, Square square)
{
    if (!IsValidPiece(piece) || !IsOnBoard(square)) {
        ClearSelection();
        return;
    }
    Selection.piece = piece;
    Selection.square = square;
    Selection.blinkPhase = 1;
}
