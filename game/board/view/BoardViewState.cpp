#include "game/board/view/BoardViewState.h"

#include <algorithm>
#include <cmath>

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

BoardRect BoardRect::United(const BoardRect& o) const
{
    if (o.IsEmpty())
        return *this;
    if (IsEmpty())
        return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

BoardRect BoardViewState::GetBoardRect() const
{
    const BoardLayout& l = Layout();
    BoardRect r;
    if (LeftAligned) {
        r.left = kLeftAlignedLeft;
        r.top = (Client.height - l.boardHeight) / 2;
    } else {
        r.left = Client.width - l.boardWidth - (Client.width - l.boardWidth - kPlayerColumnWidth) / 3;
        r.top = Client.height / 2 - l.boardHeight / 2;
    }
    r.right = r.left + l.boardWidth;
    r.bottom = r.top + l.boardHeight;
    return r;
}

BoardRect BoardViewState::SquareRectOnBoard(Square s) const
{
    if (!IsOnBoard(s))
        return {};
    const SquareCentre c = Centre(s);
    const int half = Half();
    return {c.x - half, c.y - half, c.x - half + Layout().pieceWidth, c.y - half + Layout().pieceHeight};
}

BoardRect BoardViewState::GetSquareRect(Square s) const
{
    if (!IsOnBoard(s))
        return {};
    const BoardRect board = GetBoardRect();
    return SquareRectOnBoard(s).Moved(board.left, board.top);
}

Square BoardViewState::FindSquare(BoardPoint point) const
{
    const int half = Half();
    const SquareCentre first = Centre({0, 0});
    const SquareCentre last = Centre({9, 8});
    if (point.x < std::min(first.x, last.x) - half || point.x > std::max(first.x, last.x) + half ||
        point.y < std::min(first.y, last.y) - half || point.y > std::max(first.y, last.y) + half)
        return {};
    Square found;
    for (int c = 0; c < kColumns && found.column < 0; ++c) {
        const int x = Centre({0, c}).x;
        if (x - half <= point.x && point.x <= x + half)
            found.column = c;
    }
    for (int r = 0; r < kRows && found.row < 0; ++r) {
        const int y = Centre({r, 0}).y;
        if (y - half <= point.y && point.y <= y + half)
            found.row = r;
    }
    return IsOnBoard(found) ? found : Square{};
}

int BoardViewState::PlanAnimation()
{
    BoardAnimation& a = Animation;
    a.frameCount = 0;
    for (BoardRect& f : a.frames)
        f = {};
    if (!IsOnBoard(a.from) || !IsOnBoard(a.to))
        return 0;
    const SquareCentre start = Centre(a.from);
    const SquareCentre end = Centre(a.to);
    const int dx = end.x - start.x;
    const int dy = end.y - start.y;
    const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const int count = std::min(static_cast<int>(distance / (LayoutIndex == 0 ? 10 : 8)), BoardAnimation::kMaxFrames);
    if (count <= 0)
        return 0; // the same square: nothing to move, and a step would divide by zero
    const int stepX = dx / count;
    const int stepY = dy / count;
    const int half = Half();
    const BoardLayout& l = Layout();
    for (int k = 0; k + 1 < count; ++k) {
        const int x = start.x - half + (k + 1) * stepX;
        const int y = start.y - half + (k + 1) * stepY;
        a.frames[k] = {x, y, x + l.pieceWidth, y + l.pieceHeight};
    }
    a.frames[count - 1] = SquareRectOnBoard(a.to);
    a.frameCount = count;
    return count;
}

BoardRect BoardViewState::GetFrameRect(int index) const
{
    if (index < 0 || index >= Animation.frameCount)
        return {};
    const BoardRect board = GetBoardRect();
    return Animation.frames[index].Moved(board.left, board.top);
}

int BoardViewState::ShownFrame() const
{
    if (!IsAnimating() || Animation.frame <= 0 || Animation.frameCount <= 0)
        return -1;
    return std::min(Animation.frame - 1, Animation.frameCount - 1);
}
