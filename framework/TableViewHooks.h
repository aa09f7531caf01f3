// What the notification router and the frame ask of the table pane: one hook per notification that concerns
// the table, and the reset of the game when the other side left. The table view base (CGameTableView) keeps
// them empty and the game's table view overrides those it serves; a hook that takes a body gets it with its
// length and reads it only within that length. Hooks are called on the UI thread, only while the pane exists.
#pragma once

#include "framework/RoomRecords.h"

#include <cstddef>

class TableViewHooks
{
public:
    virtual ~TableViewHooks() = default;

    // A player who sat down (his seat, already filled) or left (his slot, not yet cleared).
    virtual void OnUserEnterTable(const PlayerSlot& /*slot*/) {}
    virtual void OnUserLeaveTable(const PlayerSlot& /*slot*/) {}
    // The application's seats are already updated.
    virtual void OnRandomTable() {}
    virtual void OnTableChanged(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnScoreAmulet(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSafeBoxNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnNamesChanged() {}
    virtual void OnTableExtra(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnNewClothes(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnMembershipNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo2(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryResult(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryBroadcast(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSystemNotice(const void* /*body*/, std::size_t /*length*/) {}
    // Ends what the table shows of a game (the other side left, the link is gone).
    virtual void ResetGame() {}
};
