// What the application object needs from the windows: the main frame with its table view and chat pane, and the
// countdown boxes. The frame installs an implementation once it exists (CGameApp::SetUiLink); without one the
// application behaves as when there is no main frame: no game is in progress, chat lines go nowhere, boxes
// answer Cancel. Texts are GBK.
#pragma once

#include "transport/CNetSocket.h"

#include <cstdint>
#include <string>

class CGameChatView;
class ChatViewHooks;
class PlayerViewHooks;
class TableViewHooks;

// What a countdown box shows: text, button captions (empty keeps the dialog's own), the seconds to count down
// (a modal box writes back those left), the message-box style that picks icon and Cancel button, extra size in
// pixels, a single OK button, the focus on OK, and for a notice a link its OK button opens (with the user's sign
// when `signLink` is set).
struct TimedBox {
    std::string text;
    std::string okCaption;
    std::string cancelCaption;
    int seconds = 10;
    unsigned style = 0;
    int extraHeight = 0;
    int extraWidth = 0;
    bool singleButton = false;
    bool focusOk = false;
    std::string link;
    bool signLink = false;
};

class AppUiLink
{
public:
    virtual ~AppUiLink() = default;

    // The table view's game-clock timer id (non-zero while a game's clock runs), 0 without a table view.
    virtual int GetGameClockTimerId() = 0;

    // Hands one mark-up text to the chat pane and returns its result; 0 without a chat pane.
    virtual int AppendChatText(const std::string& text) = 0;

    // The modal countdown box: returns IDOK or IDCANCEL and leaves the seconds that were left in box.seconds.
    virtual int ShowTimedMsgBox(TimedBox& box) = 0;

    // The modeless countdown notice; returns at once, and the main window closes when the notice goes away.
    virtual void ShowTimedNotice(const TimedBox& box) = 0;

    // Asks the frame's auxiliary pane to move `amount` of silver out of the safe box; false when there is none.
    virtual bool TransferFromSafeBox(int amount) = 0;

    // Posts a message to the main window from any thread (WM_BROWSER_OPENED); empty without a main window.
    virtual NotifyWindow GetMainWindowNotify() { return {}; }

    // The frame's chat pane, null when there is none (the player list addresses it).
    virtual CGameChatView* GetChatView() { return nullptr; }
    // The main window's id towards the lobby (0 without a main window).
    virtual std::uint32_t GetMainWindowId() { return 0; }
    // Starts the download of the room's notice, which the frame then appends to the chat pane as link text.
    virtual void StartNotifyDownload() {}

    // The table view's idle countdown: set its seconds after entering a table, and stop it. Nothing happens
    // without a table view.
    virtual void InitIdleSeconds() {}
    virtual void StopIdleTimer() {}

    // What the notification router reaches through the main frame. The panes as the router sees them (the
    // frame's GetTableView, GetChatView and GetPlayerView), each null until the game's frame has created it.
    virtual TableViewHooks* GetTableViewHooks() { return nullptr; }
    virtual ChatViewHooks* GetChatViewHooks() { return nullptr; }
    virtual PlayerViewHooks* GetPlayerViewHooks() { return nullptr; }
    // The frame's flag for the lobby's player-quit report (0: a later report is ignored).
    virtual void SetQuitHandling(int /*flag*/) {}
    // The main window's timers by id (setting a running id restarts it; killing an unknown id does nothing);
    // the window itself handles their expiry (the table view's idle countdown runs on timer 1005).
    virtual void SetTimer(int /*id*/, int /*ms*/, bool /*once*/) {}
    virtual void KillTimer(int /*id*/) {}
    // Pixels at 96 dpi scaled to the screen's (a box that grows by rows of text).
    virtual int ScaleForDpi(int value) { return value; }
};
