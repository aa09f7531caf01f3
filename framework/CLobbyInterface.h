// CLobbyInterface: the client's side of the lobby, on the lobby link (platform/LobbyLink). One per application.
//
// Towards the lobby it announces the main window, reports the end of a stay (the plain game report), asks for the
// lobby's sign of the own user and sends the enciphered room-switch request. From the lobby it takes the
// copy-data blocks: the link's reader thread checks each block's type and length, deciphers it and posts it to the
// communication thread (answering the lobby at once), which hands sign replies back here and everything else to
// the main frame. OnEnterGameData applies the enter data to the application's records.
//
// Sign requests carry a cookie, not an address: a 32-bit number registered in a locked table before the request
// goes out and removed when the wait ends, so a reply is taken only for a request still waiting, and a late or
// forged one finds nothing. Keys, signs and deciphered blocks are never logged.
#pragma once

#include "framework/CommRelayTarget.h"
#include "platform/LobbyLink.h"
#include "platform/ThreadQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CGameApp;

class CLobbyInterface
{
public:
    // The lobby of `app` (not owned; it outlives this object).
    explicit CLobbyInterface(CGameApp& app);
    ~CLobbyInterface();
    CLobbyInterface(const CLobbyInterface&) = delete;
    CLobbyInterface& operator=(const CLobbyInterface&) = delete;

    // Connects the link to the launch line's lobby window (once); 0 when the link is up, else the errno reason
    // (LobbyLink::Connect). `onGone` is called on the link's reader thread when the lobby goes away.
    int ConnectLobby(std::function<void()> onGone = {});
    // Whether the lobby window exists (the link is up).
    int IsLobbyWindow() const { return m_link.IsUp() ? 1 : 0; }
    // Shuts the link (at exit).
    void CloseLobby() { m_link.Close(); }

    // The communication thread's queue that takes the lobby's blocks (0: none; blocks are refused).
    void SetCommThread(ThreadId thread) { m_commThread = thread; }
    // Posts a main-window close (after a room switch); set by the frame.
    void SetCloseMainWindow(std::function<void()> close) { m_closeMainWindow = std::move(close); }

    // Gives the frame's relay target to the communication thread, and online tells the lobby the main window
    // `window` and the own table (waiting up to 5 s). 1 when the lobby answered.
    int AnnounceMainWindow(std::uint32_t window, std::shared_ptr<CommRelayTarget> target);
    // The game report of `window` (0 after a failed start): type 5 when the link broke during a game, else 2;
    // nothing when the client is about to relaunch, in review mode or without lobby.
    void ReportToLobby(std::uint32_t window);
    // The two posted notices of the player list and the router.
    void PostWatcherEnter(std::uint32_t window, int userId);
    void PostShowUser(std::uint32_t window, int userId);

    // Applies the enter data (plaintext of `length` bytes) to the application. 1 when the own user sits at the
    // own chair as the launch line says; 0 otherwise, and 0 without any change when the block is shorter than
    // its counts ask for or a count is negative.
    int OnEnterGameData(const void* data, std::size_t length);

    // The lobby's sign of the own user: asks the lobby and waits (up to 6 s, the UI thread blocked) for the
    // communication thread to take the reply. 1 with the sign in `sign`; 0 with `sign` empty when there is no
    // lobby, no answer in time, or the answer was for another user.
    int RequestLobbySign(std::string& sign);
    // The wait of RequestLobbySign (tests shorten it).
    void SetSignWaitMs(int ms) { m_signWaitMs = ms; }
    // Takes one deciphered sign reply (on the communication thread); true when it answered a waiting request.
    bool TakeSignReply(const LobbyBlock& block);
    // The same as a function for the communication thread; it keeps the table of waiting requests alive, so a
    // thread that outlives this object still finds it.
    std::function<void(const LobbyBlock&)> MakeSignReplyHandler() const;
    // Sign replies that answered no waiting request (late, unknown or short), for tests.
    int DroppedSignReplies() const;
    // The thread that took the last sign reply that answered a request, for tests.
    std::thread::id SignReplyThread() const;

    // The neighbouring room the own score (mode 0) or silver (mode 1) qualifies for: up or down the room list;
    // -1 during a game, outside the list or when the candidate does not qualify.
    int FindAdjacentRoom(int up);
    // Asks the lobby to move the user to room `target` and then closes the main window. 0 during a game, when
    // the own room is not in the room list or for target -1; else 1.
    int SwitchRoom(int target);

    struct SignWaits;

private:
    // Reader thread: one post or send of the lobby; a send's reply carries the result.
    std::int32_t OnLinkFrame(const LobbyFrame& frame);

    CGameApp& m_app;
    LobbyLink m_link;
    std::atomic<ThreadId> m_commThread{0};
    std::atomic<std::uint32_t> m_mainWindow{0};
    std::function<void()> m_closeMainWindow;
    std::shared_ptr<SignWaits> m_signs;
    int m_signWaitMs;
};
