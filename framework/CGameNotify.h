// CGameNotify: the framework's router of the server's notifications. The frame hands it every message that
// answers no request (framework/NotifyIds.h names the ids) with its body and the body's length; OnGameNotify
// calls the one handler of the id, and each handler first updates the application's records (CGameApp), then
// calls the hooks of the panes that exist (table view, chat, player list, reached through the frame's AppUiLink)
// and, for the notifications that end play at the table, shows a countdown notice after which the client closes.
// The game derives its router from this one: it handles its own ids first and passes the rest on, and overrides
// some handlers.
//
// Bodies come from the network, so every handler reads through a BodyReader: a body that ends before the last
// field of its fixed part changes nothing and calls no hook; a list is cut to the entries that fit in the body
// (and to the table's 8 seats); a text ends at its NUL or at the body's end; a chair outside 0-7 makes the handler
// ignore the notification. Bodies the framework only hands on go to the hooks whole, with their length.
//
// The router holds no state of its own; it runs on the UI thread. Without a main frame (no AppUiLink) no hook is
// called and no notice is shown; the application's records are still updated.
#pragma once

#include <cstddef>
#include <string>

class AppUiLink;
class CGameApp;
class ChatViewHooks;
class PlayerViewHooks;
class TableViewHooks;
struct TimedBox;

class CGameNotify
{
public:
    explicit CGameNotify(CGameApp& app) : m_app(app) {}
    virtual ~CGameNotify() = default;
    CGameNotify(const CGameNotify&) = delete;
    CGameNotify& operator=(const CGameNotify&) = delete;

    // Calls the handler of `id` with the body; an id the framework does not know is ignored. The body belongs to
    // the caller. The result has no meaning for the caller (1 when a handler was called).
    virtual int OnGameNotify(int id, const void* data, std::size_t length);

    virtual void OnPlayerStats(const void* data, std::size_t length);
    virtual void OnPlayerLeft(const void* data, std::size_t length);
    virtual void OnUserChat(const void* data, std::size_t length);
    virtual void OnChatRecord(const void* data, std::size_t length);
    virtual void OnPlayerCalled(const void* data, std::size_t length);
    virtual void OnWatcherEnter(const void* data, std::size_t length);
    virtual void OnWatcherLeave(const void* data, std::size_t length);
    virtual void OnNoSilverEnd(const void* data, std::size_t length);
    virtual void OnNoScoreEnd(const void* data, std::size_t length);
    virtual void OnScoreLimitEnd(const void* data, std::size_t length);
    virtual void OnPlayerGamesEnd(const void* data, std::size_t length);
    virtual void OnTableGamesEnd(const void* data, std::size_t length);
    virtual void OnClosedHoursEnd(const void* data, std::size_t length);
    virtual void OnServerTextEnd(const void* data, std::size_t length);
    virtual void OnSessionClosed(const void* data, std::size_t length);
    virtual void OnSafeBoxNotice(const void* data, std::size_t length);
    virtual void OnTableChanged(const void* data, std::size_t length);
    virtual void OnScoreAmulet(const void* data, std::size_t length);
    virtual void OnNamesChanged(const void* data, std::size_t length);
    virtual void OnRechargeNotice(const void* data, std::size_t length);
    virtual void OnBalanceUpdate(const void* data, std::size_t length);
    virtual void OnGameScoreNotice(const void* data, std::size_t length);
    virtual void OnTableExtra(const void* data, std::size_t length);
    virtual void OnNewClothes(const void* data, std::size_t length);
    virtual void OnMembershipNotice(const void* data, std::size_t length);
    virtual void OnLotteryInfo(const void* data, std::size_t length);
    virtual void OnLotteryInfo2(const void* data, std::size_t length);
    virtual void OnLotteryResult(const void* data, std::size_t length);
    virtual void OnLotteryBroadcast(const void* data, std::size_t length);
    virtual void OnSystemNotice(const void* data, std::size_t length);
    virtual void OnUserEnterTable(const void* data, std::size_t length);
    virtual void OnUserLeaveTable(const void* data, std::size_t length);
    virtual void OnRandomTable(const void* data, std::size_t length);
    // The bytes of a random-table notice after its player list (the game's start); empty here.
    virtual void OnRandomTableStart(const void* /*data*/, std::size_t /*length*/) {}

    // The texts of the two notices built from a body: the closed-hours text with its period lines (and the number
    // of lines, which grows the box), and the end-of-stay message with its web address.
    static std::string ClosedHoursText(const void* data, std::size_t length, int* periods = nullptr);
    static void SplitSessionText(const void* data, std::size_t length, std::string& message, std::string& address);

protected:
    CGameApp& App() const { return m_app; }
    // The frame and its panes; null when there is none.
    AppUiLink* Frame() const;
    TableViewHooks* TableView() const;
    ChatViewHooks* ChatView() const;
    PlayerViewHooks* PlayerView() const;
    // Shows the router's standard notice (OK "确定", Cancel "取消", information icon) while the main window
    // exists; it closes the client when it goes away.
    void ShowStandardNotice(const std::string& text, int seconds, int extraHeight = 0) const;
    // The notice for the end of play that names the player of the user id at +0.
    void ShowPlayerEndNotice(const void* data, std::size_t length, const char8_t* pattern) const;
    void ShowNotice(const TimedBox& box) const;

private:
    CGameApp& m_app;
};
