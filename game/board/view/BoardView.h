// BoardView is the board's drawing side at work: it keeps the view state (BoardViewState) of one board (CQiPan)
// and carries out what the owner window (the table view, the research dialog) asks of the drawing: the hit test,
// repainting a square or a last-move mark, the selection blink, a moving piece animated frame by frame, and a move
// taken back at once or animated. It never paints itself: every change of what the board shows is stored (in the
// board's cells or the view state) and the changed client rectangle handed to the owner to repaint, and the
// owner's paint draws everything from that state (BoardPainter). Timers are the owner's, so a test drives the
// animation tick by tick.
//
// An animation runs while the owner's timer 9 (every 30 ms) runs; each tick calls AnimateStep. A plan of n frames
// takes n + 1 ticks; then the view stops the timer, puts the moving piece on its end square and tells the owner
// (OnMoveAnimationDone, or OnUndoAnimationDone for a take-back). A plan without frames (start and end the same
// square) or an owner without timers completes at once, so a piece in flight always lands.
#pragma once

#include "game/board/BoardTypes.h"
#include "game/board/MoveRecord.h"
#include "game/board/view/BoardViewState.h"

#include <chrono>

class CQiPan;

// What the board's view needs of its owner window. The owner keeps the view no longer than itself and detaches
// itself (BoardView::SetOwnerWindow(nullptr)) before it goes, which stops its timers.
class BoardViewOwner
{
public:
    virtual ~BoardViewOwner() = default;
    // The client rectangle shows something else now: repaint it from the state (soon, not necessarily now).
    virtual void InvalidateBoardRect(const BoardRect& rect) = 0;
    // Starts (or restarts) the window's timer of that id with the period; non-zero when it runs.
    virtual int SetBoardTimer(int id, std::chrono::milliseconds period) = 0;
    // Stops the timer of that id; harmless for a timer that does not run.
    virtual void KillBoardTimer(int id) = 0;
    // The last frame of a moving piece was shown and the piece stands on its end square.
    virtual void OnMoveAnimationDone() {}
    // The same for a take-back (flags 4); the chair given to UndoMoveOnBoard is in the animation state.
    virtual void OnUndoAnimationDone() {}
};

class BoardView
{
public:
    static constexpr int kAnimationTimer = 9;
    static constexpr std::chrono::milliseconds kAnimationPeriod{30};
    static constexpr int kBlinkTimer = 10;
    static constexpr std::chrono::milliseconds kBlinkPeriod{500};

    explicit BoardView(CQiPan& board, BoardViewOwner* owner = nullptr) : m_board(board), m_owner(owner) {}
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;
    // Forgets the owner without calling it (it may be gone already): owners detach themselves first.
    ~BoardView() = default;

    // Gives the window to draw into; null detaches the current owner after stopping its timers (a running
    // animation is completed first, so its piece lands).
    void SetOwnerWindow(BoardViewOwner* owner);
    BoardViewOwner* GetOwnerWindow() const { return m_owner; }
    CQiPan& Board() const { return m_board; }

    // The square hit by a point relative to the board rectangle's top-left (Square{} for none) and the piece on it
    // when it is occupied, else -1 (an empty square is still given, as a move's destination).
    PieceId HitTest(BoardPoint point, Square& square) const;
    // The same for a point in the owner's client coordinates.
    PieceId HitTestClient(BoardPoint point, Square& square) const;

    // Repaints one square from the board's state (the piece on it unless it is blinked off, its mark). The piece
    // and flag say what the caller expects there; the state decides.
    void RedrawSquare(PieceId piece, Square square, int withPiece);
    // For mark 1 (destination) or 2 (origin) only: stores the mark in the square and repaints the square.
    void SetMark(Square square, int mark);
    // Takes the last-move marks off the board and repaints their squares.
    void ClearLastMoveMarks();
    // Repaints the whole board rectangle.
    void RedrawBoard();

    // Selects the piece on the square with the piece drawn and starts the blink (timer 10, every 500 ms).
    void StartSelectionBlink(PieceId piece, Square square);
    // One tick of the blink: flips the blink phase and repaints the selected square.
    void BlinkSelection();
    // Stops the blink with the piece drawn and forgets the selection.
    void StopSelectionBlink();

    // Starts a piece moving from one square to another: takes it off its start square, plans the frames and
    // starts timer 9. Completes at once (the piece on its end square, the owner told) when the plan has no frames
    // or the timer cannot run. 0 (nothing done) for a piece or square off the board.
    int StartMoveAnimation(PieceId piece, MoveSquares move, int flags);
    // One tick of timer 9 (see the class comment); nothing when no animation runs.
    void AnimateStep();
    // Completes a running animation at once (a new move arrived): the piece shown on its end square, the owner
    // told. The current frame is left as it was. Nothing when no animation runs.
    void FinishAnimationNow();
    // Takes a recorded move back. At once (takeBackAtOnce non-zero): marks off, the piece back on its origin, the
    // destination empty or holding the captured piece again. Animated: marks off, the destination restored at
    // once and the piece animated back to its origin (flags 4, the chair kept for the owner), landing there when
    // the animation completes. 0 (nothing done) for a record that is no move on the board.
    int UndoMoveOnBoard(int takeBackAtOnce, const MoveRecord& move, int chair);

    // The view state: layouts, centres, selection, animation, the board's place in the window.
    BoardViewState State;

private:
    void Invalidate(const BoardRect& rect) const;
    void InvalidateSquare(Square s) const { Invalidate(State.GetSquareRect(s)); }
    void CompleteAnimation();

    CQiPan& m_board;
    BoardViewOwner* m_owner = nullptr;
};
