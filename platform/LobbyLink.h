// The client's end of the lobby link, in place of the lobby's window and SendMessageTimeout/PostMessage to it.
//
// The lobby listens on a Unix SOCK_SEQPACKET socket "lobby-N.sock" (N: the lobby window number of the launch
// line) in $QNBE_LOBBY_DIR, else $XDG_RUNTIME_DIR/qnbe/. The client connects once and never reconnects; it
// connects only when that folder belongs to its own user and no one else may enter it (mode 0700), and only to a
// lobby of its own user (the socket's peer credentials). One packet carries one frame (LobbyFrame.h).
//
// A reader thread takes every incoming frame: a reply completes the send waiting for it; a post or a send goes to
// the handler on the reader thread at once, and a send is answered with the handler's result right away, so the
// lobby never waits for the client's UI thread. When the lobby goes away the link is down for good, every waiting
// send fails, and the closed handler is called once (on the reader thread). "The lobby window exists" is IsUp().
#pragma once

#include "platform/LobbyFrame.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Event;

class LobbyLink
{
public:
    // Called on the reader thread for every incoming post and send; a send's reply carries the result.
    using FrameHandler = std::function<std::int32_t(const LobbyFrame& frame)>;
    // Called once on the reader thread when the lobby closed the link (not after Close).
    using ClosedHandler = std::function<void()>;

    LobbyLink();
    // Closes the link.
    ~LobbyLink();
    LobbyLink(const LobbyLink&) = delete;
    LobbyLink& operator=(const LobbyLink&) = delete;

    // The folder of the endpoints: $QNBE_LOBBY_DIR, else $XDG_RUNTIME_DIR/qnbe; empty when neither is set.
    static std::string EndpointFolder();
    // The endpoint of lobby window `window` in that folder.
    static std::string EndpointPath(int window);

    // Connects to lobby window `window` and starts the reader thread. 0 when the link is up, else the reason
    // as an errno value: EALREADY (connected before), ENOENT (no folder or endpoint), EPERM (the folder is not
    // the user's own or others may enter it; the lobby runs as another user), ENAMETOOLONG, or the socket's.
    int Connect(int window, FrameHandler onFrame, ClosedHandler onClosed);

    // Whether the lobby is there.
    bool IsUp() const { return m_up.load(); }

    // Posts a message to window `target` of the lobby; false when the link is down or the packet did not go.
    bool Post(std::uint32_t target, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam);

    // Sends a message (with copy data of type `dwData` when `n` > 0) and waits up to timeoutMs for the reply;
    // true with the reply's result in *result when it came in time.
    bool Send(std::uint32_t target, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam, std::uint32_t dwData,
              const void* data, std::size_t n, int timeoutMs, std::int32_t* result);

    // Shuts the link and waits for the reader thread (detached when called from the reader thread itself).
    void Close();

private:
    struct Pending;
    void ReadLoop();
    bool SendFrame(const LobbyFrame& frame);
    // The link is down: mark it and fail every waiting send.
    void GoDown();

    int m_fd = -1;
    std::atomic<bool> m_up{false};
    std::atomic<bool> m_closing{false};
    std::atomic<std::uint32_t> m_seq{0};
    bool m_connected = false;
    FrameHandler m_onFrame;
    ClosedHandler m_onClosed;
    std::mutex m_lock;
    std::map<std::uint32_t, std::shared_ptr<Pending>> m_pending;
    std::thread m_reader;
};
