// What the notification router asks of the chat pane: one hook per notification that concerns the table. The
// chat pane (CGameChatView) implements them, each appending its line; a hook that takes a body gets it with its
// length and reads it only within that length. Every hook is empty here, so a pane (or a test's fake) overrides
// only those it serves. Hooks are called on the UI thread, only while the pane exists.
#pragma once

#include "framework/RoomRecords.h"

#include <cstddef>

class ChatViewHooks
{
public:
    virtual ~ChatViewHooks() = default;

    // A watcher the lobby added (the game's router calls it).
    virtual void OnWatcherEnter(const PlayerSlot& /*slot*/) {}
    // A watcher who left: the body is his PlayerSlot (its user id at +0), still filled.
    virtual void OnWatcherLeave(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnUserChat(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnChatRecord(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSafeBoxNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnRechargeNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnGameScoreNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnTableChanged(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnPlayerCalled(const void* /*body*/, std::size_t /*length*/) {}
    // A player who sat down (his seat, already filled) or left (his slot, not yet cleared).
    virtual void OnUserEnterTable(const PlayerSlot& /*slot*/) {}
    virtual void OnUserLeaveTable(const PlayerSlot& /*slot*/) {}
    // The router passes no body to these two (null, 0): the application's records are already updated.
    virtual void OnRandomTable(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnNamesChanged(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnScoreAmulet(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnNewClothes(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnMembershipNotice(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryInfo2(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryResult(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnLotteryBroadcast(const void* /*body*/, std::size_t /*length*/) {}
    virtual void OnSystemNotice(const void* /*body*/, std::size_t /*length*/) {}
};
