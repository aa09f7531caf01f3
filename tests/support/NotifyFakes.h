// Recording fakes of what the notification router reaches: the three panes' hooks and the frame (its panes, its
// notices, its quit-handling flag), and an application whose connection, sound and balance hook are observable.
// Every call is written to one log as "<receiver>.<hook> <detail>", in order, so a test compares the whole
// sequence of a notification with one list.
#pragma once

#include "framework/AppUiLink.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/ChatViewHooks.h"
#include "framework/PlayerViewHooks.h"
#include "framework/TableViewHooks.h"
#include "framework/WaitText.h"
#include "platform/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// The user id a hook's body starts with (a PlayerSlot or a body with the user id at +0), -1 when it has none.
inline int UserIdOf(const void* body, std::size_t length)
{
    // The length is checked first, so a short body is never read past its end. The id is signed
    // and little-endian: 2A 00 00 00 gives 42. A body that starts with FF FF FF FF also gives -1
    // and looks the same in the log as one without an id.
    return body && length >= 4 ? LoadLe32Signed(static_cast<const unsigned char*>(body)) : -1;
}

// A body of 12 bytes that starts with user id 42 gives "12 uid=42"; a null body of length 0 gives
// "0 uid=-1".
inline std::string Detail(const void* body, std::size_t length)
{
    return std::to_string(length) + " uid=" + std::to_string(UserIdOf(body, length));
}

// Defines one overriding hook that only logs, for example "chat.OnUserChat 12 uid=42". The
// receiver must be a string literal, as the dot is joined to it by literal concatenation, and the
// class must have a member called log. Because of override, a hook that is renamed or changes its
// parameters in the interface stops compiling here.
#define QNBE_FAKE_BODY_HOOK(receiver, name)                                                                            \
    void name(const void* body, std::size_t length) override                                                           \
    {                                                                                                                  \
        log.push_back(std::string(receiver ".") + #name + " " + Detail(body, length));                                 \
    }

// Hooks that take a PlayerSlot log the user id alone, those that take a raw body log its length as
// well. An expected list has to use the form that belongs to the hook.
class FakeChat : public ChatViewHooks
{
public:
    explicit FakeChat(CallLog& calls) : log(calls) {}
    void OnWatcherEnter(const PlayerSlot& slot) override { Slot("OnWatcherEnter", slot); }
    void OnUserEnterTable(const PlayerSlot& slot) override { Slot("OnUserEnterTable", slot); }
    void OnUserLeaveTable(const PlayerSlot& slot) override { Slot("OnUserLeaveTable", slot); }
    QNBE_FAKE_BODY_HOOK("chat", OnWatcherLeave)
    QNBE_FAKE_BODY_HOOK("chat", OnUserChat)
    QNBE_FAKE_BODY_HOOK("chat", OnChatRecord)
    QNBE_FAKE_BODY_HOOK("chat", OnSafeBoxNotice)
    QNBE_FAKE_BODY_HOOK("chat", OnRechargeNotice)
    QNBE_FAKE_BODY_HOOK("chat", OnGameScoreNotice)
    QNBE_FAKE_BODY_HOOK("chat", OnTableChanged)
    QNBE_FAKE_BODY_HOOK("chat", OnPlayerCalled)
    QNBE_FAKE_BODY_HOOK("chat", OnRandomTable)
    QNBE_FAKE_BODY_HOOK("chat", OnNamesChanged)
    QNBE_FAKE_BODY_HOOK("chat", OnScoreAmulet)
    QNBE_FAKE_BODY_HOOK("chat", OnNewClothes)
    QNBE_FAKE_BODY_HOOK("chat", OnMembershipNotice)
    QNBE_FAKE_BODY_HOOK("chat", OnLotteryInfo)
    QNBE_FAKE_BODY_HOOK("chat", OnLotteryInfo2)
    QNBE_FAKE_BODY_HOOK("chat", OnLotteryResult)
    QNBE_FAKE_BODY_HOOK("chat", OnLotteryBroadcast)
    QNBE_FAKE_BODY_HOOK("chat", OnSystemNotice)

private:
    // Gives entries such as "chat.OnWatcherEnter 42". There is no length, since the parameter type
    // already fixes it.
    void Slot(const char* name, const PlayerSlot& slot)
    {
        log.push_back(std::string("chat.") + name + " " + std::to_string(slot.userId));
    }
    // A reference to the test's own log, as in the other fakes: the log has to outlive them.
    CallLog& log;
};

class FakePlayerList : public PlayerViewHooks
{
public:
    explicit FakePlayerList(CallLog& calls) : log(calls) {}
    void OnWatcherEnter(const PlayerSlot& slot) override
    {
        log.push_back("list.OnWatcherEnter " + std::to_string(slot.userId));
    }
    // As the real list does, removing a player zeroes his slot.
    void RemovePlayer(PlayerSlot& slot) override
    {
        // Logged before the reset, which would otherwise leave an id of the empty slot in the log.
        // The reset reaches the caller's own slot through the reference, so a caller that needs
        // the player afterwards must have copied him.
        log.push_back("list.RemovePlayer " + std::to_string(slot.userId));
        slot = PlayerSlot{};
    }
    void AddPlayer(const PlayerSlot* slot) override
    {
        // A null slot is accepted and logged as -1.
        log.push_back("list.AddPlayer " + std::to_string(slot ? slot->userId : -1));
    }
    QNBE_FAKE_BODY_HOOK("list", OnUserLeaveTable)
    QNBE_FAKE_BODY_HOOK("list", OnPlayerStats)
    QNBE_FAKE_BODY_HOOK("list", OnRandomTable)
    QNBE_FAKE_BODY_HOOK("list", OnTableChanged)
    QNBE_FAKE_BODY_HOOK("list", OnSafeBoxNotice)
    QNBE_FAKE_BODY_HOOK("list", OnRechargeNotice)
    QNBE_FAKE_BODY_HOOK("list", OnGameScoreNotice)
    QNBE_FAKE_BODY_HOOK("list", OnBalanceUpdate)
    QNBE_FAKE_BODY_HOOK("list", OnNewClothes)
    QNBE_FAKE_BODY_HOOK("list", OnMembershipNotice)
    QNBE_FAKE_BODY_HOOK("list", OnLotteryInfo)
    QNBE_FAKE_BODY_HOOK("list", OnLotteryInfo2)
    QNBE_FAKE_BODY_HOOK("list", OnLotteryResult)
    QNBE_FAKE_BODY_HOOK("list", OnLotteryBroadcast)
    QNBE_FAKE_BODY_HOOK("list", OnSystemNotice)

private:
    CallLog& log;
};

// The same hook name can have another form here than in the other panes: OnUserLeaveTable takes a
// slot and gives "table.OnUserLeaveTable 42", while the player list takes a body and gives
// "list.OnUserLeaveTable 12 uid=42".
class FakeTable : public TableViewHooks
{
public:
    explicit FakeTable(CallLog& calls) : log(calls) {}
    void OnUserEnterTable(const PlayerSlot& slot) override
    {
        log.push_back("table.OnUserEnterTable " + std::to_string(slot.userId));
    }
    void OnUserLeaveTable(const PlayerSlot& slot) override
    {
        log.push_back("table.OnUserLeaveTable " + std::to_string(slot.userId));
    }
    // Hooks without parameters log the bare name, with no space after it.
    void OnRandomTable() override { log.push_back("table.OnRandomTable"); }
    void OnNamesChanged() override { log.push_back("table.OnNamesChanged"); }
    void ResetGame() override { log.push_back("table.ResetGame"); }
    QNBE_FAKE_BODY_HOOK("table", OnTableChanged)
    QNBE_FAKE_BODY_HOOK("table", OnScoreAmulet)
    QNBE_FAKE_BODY_HOOK("table", OnSafeBoxNotice)
    QNBE_FAKE_BODY_HOOK("table", OnTableExtra)
    QNBE_FAKE_BODY_HOOK("table", OnNewClothes)
    QNBE_FAKE_BODY_HOOK("table", OnMembershipNotice)
    QNBE_FAKE_BODY_HOOK("table", OnLotteryInfo)
    QNBE_FAKE_BODY_HOOK("table", OnLotteryInfo2)
    QNBE_FAKE_BODY_HOOK("table", OnLotteryResult)
    QNBE_FAKE_BODY_HOOK("table", OnLotteryBroadcast)
    QNBE_FAKE_BODY_HOOK("table", OnSystemNotice)

private:
    CallLog& log;
};

#undef QNBE_FAKE_BODY_HOOK

// The frame: its panes (each can be taken away), the notices it was asked to show, its timers and its flag.
class FakeFrame : public AppUiLink
{
public:
    // The frame and its panes get the same log, which is what keeps the order of calls across
    // receivers.
    explicit FakeFrame(CallLog& calls) : log(calls), chat(calls), list(calls), table(calls) {}

    // Getters and the calls with a fixed answer leave no entry in the log, so a test that expects
    // an exact list need not count them.
    int GetGameClockTimerId() override { return gameClock; }
    int AppendChatText(const std::string& /*text*/) override { return 0; }
    int ShowTimedMsgBox(TimedBox& /*box*/) override { return 2; }
    void ShowTimedNotice(const TimedBox& box) override
    {
        // The whole box is copied for tests that look at its contents; the log entry only marks
        // its place in the sequence.
        notices.push_back(box);
        log.push_back("frame.ShowTimedNotice");
    }
    bool TransferFromSafeBox(int /*amount*/) override { return false; }
    // One flag takes all three panes away together. The fakes themselves stay alive, so the flag
    // can be turned back on during a test.
    TableViewHooks* GetTableViewHooks() override { return panes ? &table : nullptr; }
    ChatViewHooks* GetChatViewHooks() override { return panes ? &chat : nullptr; }
    PlayerViewHooks* GetPlayerViewHooks() override { return panes ? &list : nullptr; }
    void SetQuitHandling(int flag) override { log.push_back("frame.SetQuitHandling " + std::to_string(flag)); }
    void SetTimer(int id, int ms, bool once) override
    {
        // A one-shot timer gets a suffix, "frame.SetTimer 5 1000 once"; a repeating one ends after
        // the milliseconds.
        log.push_back("frame.SetTimer " + std::to_string(id) + " " + std::to_string(ms) + (once ? " once" : ""));
    }
    void KillTimer(int id) override { log.push_back("frame.KillTimer " + std::to_string(id)); }
    // A screen of 192 dpi.
    int ScaleForDpi(int value) override { return value * 2; }

    CallLog& log;
    FakeChat chat;
    FakePlayerList list;
    FakeTable table;
    bool panes = true;
    // What GetGameClockTimerId answers; a test sets it directly.
    int gameClock = 0;
    std::vector<TimedBox> notices;
};

// The wait window: "wait.show <text>" and "wait.hide".
class FakeWaitText : public WaitTextSink
{
public:
    // Registers itself as the sink for as long as it lives. The destructor sets null and does not
    // restore an earlier sink, so keep one of these at a time.
    explicit FakeWaitText(CallLog& calls) : log(calls) { SetWaitTextSink(this); }
    ~FakeWaitText() override { SetWaitTextSink(nullptr); }
    // Not copyable: the destructor of a copy would unregister the sink while the original is still
    // in use.
    FakeWaitText(const FakeWaitText&) = delete;
    FakeWaitText& operator=(const FakeWaitText&) = delete;
    // The seconds are left out of the entry, so a test cannot check them through the log.
    void ShowWaitText(const std::string& text, int /*seconds*/) override { log.push_back("wait.show " + text); }
    void HideWaitText() override { log.push_back("wait.hide"); }
    void PaintBeforeBlocking() override {}

private:
    CallLog& log;
};

// An application with a connection of its own (not connected unless a test connects it), whose sound and
// balance hook go to the log.
class NotifyTestApp : public CGameApp
{
public:
    explicit NotifyTestApp(CallLog& calls) : CGameApp("qnbe", 31310, 6, 1), log(calls) {}
    // The address of a member, so it is never null, connected or not.
    CGameConnection* GetConnection() override { return &connection; }
    void PlayGameSound(int id, unsigned flags) override
    {
        log.push_back("app.PlayGameSound " + std::to_string(id) + " " + std::to_string(flags));
    }
    void OnBalanceUpdated(const void* body, std::size_t length) override
    {
        // One letter apart from the player list's "list.OnBalanceUpdate", so take care when
        // writing an expected list.
        log.push_back("app.OnBalanceUpdated " + Detail(body, length));
    }

    CallLog& log;
    // Built from *this while this class is still under construction, but after the CGameApp base
    // and log are complete. It is destroyed before both of them.
    CGameConnection connection{*this};
};
