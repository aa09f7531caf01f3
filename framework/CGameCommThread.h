// CGameCommThread: the communication thread. It runs a loop over a queue of its own (platform ThreadQueue) and
// takes what other threads post to it: network messages of the socket thread, the lobby's copy-data blocks from
// the lobby link's reader, and the UI thread's requests (the relay target, quit). Wait texts do not pass through
// it: the wait window takes them from any thread (framework/WaitText.h).
//
// Until the main frame has announced itself (WM_COMM_SETTARGET) network messages and lobby blocks are freed and
// lost; afterwards they are handed to the frame's relay target, and freed when it does not take them (the frame is
// gone). The lobby's sign replies (CD_SIGN_REPLY) go to the sign handler instead, on this thread, while the UI
// thread waits for them. WM_COMM_QUIT ends the loop; the queue goes with it, so later posts fail and stay with
// their senders, and messages still queued are destroyed. The thread is never killed: Stop waits a while for it
// and otherwise leaves it to end on its own (its state stays alive for it).
#pragma once

#include "framework/CommRelayTarget.h"
#include "platform/ThreadQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Thread messages of the communication thread.
inline constexpr std::uint32_t WM_COMM_SETTARGET = 0x854D;
inline constexpr std::uint32_t WM_COMM_QUIT = 0x854E;

// Payload of WM_COMM_SETTARGET: the frame's relay target (none: drop everything again).
struct CommTargetData : ThreadMessageData {
    std::shared_ptr<CommRelayTarget> target;
};

class CGameCommThread
{
public:
    // Takes one sign reply block on the communication thread.
    using SignReplyHandler = std::function<void(const LobbyBlock& block)>;
    // Sees every message before the thread handles it (tests).
    using MessageHook = std::function<void(const ThreadMessage& message)>;

    CGameCommThread();
    // Stops the thread when it still runs.
    ~CGameCommThread();
    CGameCommThread(const CGameCommThread&) = delete;
    CGameCommThread& operator=(const CGameCommThread&) = delete;

    // Set before Start.
    void SetSignReplyHandler(SignReplyHandler handler);
    void SetMessageHook(MessageHook hook);

    // Starts the thread; true once its queue takes posts.
    bool Start();
    // The id its queue takes posts under (0 when it does not run).
    ThreadId GetThreadId() const;
    // The thread itself (for checks of who ran what).
    std::thread::id GetStdThreadId() const;
    // Posts WM_COMM_QUIT and waits up to timeoutMs for the thread to end. True when it ended and was joined;
    // false when it did not end in time and was left to end by itself (or never ran).
    bool Stop(int timeoutMs = 1000);
    // Whether the thread's loop has ended.
    bool HasEnded() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadId;
};
