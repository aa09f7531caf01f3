// Helpers of the board view tests: boards in set positions, moves played as a client plays them, and an owner
// window that records what the view asks of it (repaints, timers, completions) so that tests tick its timers.
#pragma once

#include "../BoardSetup.h"
#include "game/board/CQiPan.h"
#include "game/board/view/BoardView.h"

#include <array>
#include <initializer_list>
#include <set>
#include <vector>

// Plays the piece on `from` to `to` as a client does: flags from the rules, the move appended with its notation,
// the squares changed, origin mark 2 and destination mark 1. Returns the record appended.
MoveRecord Play(CQiPan& board, Square from, Square to);
// How many pieces stand on the board (occupied squares with a piece).
int PiecesOnBoard(const CQiPan& board);

class RecordingOwner : public BoardViewOwner
{
public:
    void InvalidateBoardRect(const BoardRect& rect) override { invalidated.push_back(rect); }
    int SetBoardTimer(int id, std::chrono::milliseconds period) override
    {
        running.insert(id);
        periods.push_back({id, static_cast<int>(period.count())});
        return refuseTimers ? 0 : id;
    }
    void KillBoardTimer(int id) override { running.erase(id); }
    void OnMoveAnimationDone() override { ++moveDone; }
    void OnUndoAnimationDone() override { ++undoDone; }

    // The union of what was invalidated since the last call.
    BoardRect TakeArea();

    std::vector<BoardRect> invalidated;
    std::set<int> running;
    std::vector<std::array<int, 2>> periods;
    bool refuseTimers = false;
    int moveDone = 0;
    int undoDone = 0;
};
