// What the notification router asks of the player list pane: adding and removing a player's row and one hook
// per notification that changes what a row shows. The player list (CGamePlayerView) implements them; a hook
// that takes a body gets it with its length and reads it only within that length. Every hook is empty here, so
// a pane (or a test's fake) overrides only those it serves. Hooks are called on the UI thread, only while the
// pane exists.
#pragma once

#include "framework/RoomRecords.h"

#include <cstddef>

class PlayerViewHooks
{
public:
    virtual ~PlayerViewHooks() = default;

    // A watcher the lobby added (the game's router calls it).
    virtual void OnWatcherEnter(const PlayerSlot& /*slot*/) {}
    // A watcher who left: deletes his row and zeroes his slot.
    virtual void RemovePlayer(PlayerSlot& /*slot*/) {}
    // A player who sat down: his seat, already filled.
    virtual void AddPlayer(const PlayerSlot* /*slot*/) {}
    // A player who left the table: the body is his PlayerSlot (its user id at +0), not yet cleared.
    virtual void OnUserLeaveTable(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnPlayerStats(const void* /*body*/, std::size_t /*length*/) {}
    // The router passes no body to this one (null, 0): the application's seats are already updated.
    virtual void OnRandomTable(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnTableChanged(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSafeBoxNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnRechargeNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnGameScoreNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnBalanceUpdate(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnNewClothes(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnMembershipNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo2(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryResult(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryBroadcast(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSystemNotice(const void* /*body*/, std::size_t /*length*/) {}
};
