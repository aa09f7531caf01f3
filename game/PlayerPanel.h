// PlayerPanel: what the table view keeps for one of its two player panels (side 0 the other chair, side 1 the
// user's own chair, drawn below), 14 consecutive 32-bit signed integers in the order the game has always kept them.
// The game flow changes them; the view only reads them.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlayerPanel {
    std::int32_t moves = 0;            // moves this side made in the current game
    std::int32_t chair = 0;            // chair of this side
    std::int32_t isRed = 0;            // 1 when this side plays Red
    std::int32_t totalSeconds = 0;     // total thinking time left
    std::int32_t countdownSeconds = 0; // per-move countdown left (runs once the total is 0)
    std::int32_t capSeconds = 0;       // what is left of the fixed limit of the current move
    std::int32_t undoWaitTimer = 0;    // id of the undo wait timer while it runs (own side)
    std::int32_t drawWaitTimer = 0;    // id of the draw wait timer while it runs (own side)
    std::int32_t blinkTimer = 0;       // id of the turn-mark blink timer (own side)
    std::int32_t turnMarkShown = 0;    // blink phase of the turn mark: 1 shown
    std::int32_t state = 0;            // own side: the turn state; other side: 1 to move, 3 waiting, 0 idle
    std::int32_t turnStart = 0;        // tick count when the own turn began
    std::int32_t readyMark = 0;        // non-zero: the ready mark is shown
    std::int32_t settingMark = 0;      // non-zero: the setting mark is shown (this side sets the game's terms)
};
static_assert(sizeof(PlayerPanel) == 56 && offsetof(PlayerPanel, totalSeconds) == 12 &&
              offsetof(PlayerPanel, turnMarkShown) == 36 && offsetof(PlayerPanel, settingMark) == 52);
