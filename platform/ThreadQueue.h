// Thread message queues in place of PostThreadMessage/GetMessage/PeekMessage/PostQuitMessage. A worker thread
// makes a ThreadQueue on its stack; the queue gets a process-wide numeric id under which other threads post to
// it. A posted message may carry an owned payload: the queue owns it while the message waits and the receiver
// owns it once it is taken; messages never taken are destroyed with the queue. A post to an id whose queue is
// gone fails and leaves the message with the sender. The queue's wake fd is readable while messages wait, so a
// poll loop can wait on it beside its sockets.
#pragma once

#include <cstdint>
#include <memory>

// Numeric id of a thread queue; 0 is no queue.
using ThreadId = std::uint32_t;

// Window-message numbers kept from the platform, so that every layer switches on the same values.
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_USER = 0x0400;

// Base of the payloads that travel with a message; the receiver owns it once the message is taken.
struct ThreadMessageData {
    virtual ~ThreadMessageData() = default;
};

// One queued message: its number, two plain words and an optional owned payload.
struct ThreadMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::unique_ptr<ThreadMessageData> data;
};

class ThreadQueue
{
public:
    // Makes the queue and registers it under a new id.
    ThreadQueue();
    // Unregisters the queue (posts to its id fail from now on) and destroys the messages still waiting.
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    // The id that other threads post to.
    ThreadId GetId() const { return id_; }

    // Takes the next message, waiting for one; false when it is WM_QUIT (the message is still given).
    bool GetMessage(ThreadMessage& out);
    // Takes the next message, waiting at most timeoutMs (negative: no limit); false when none came in time.
    bool WaitMessage(ThreadMessage& out, int timeoutMs);
    // Takes the next message when one waits; false when the queue is empty.
    bool PeekMessage(ThreadMessage& out);
    // Posts WM_QUIT with the exit code in wParam to this queue.
    void PostQuitMessage(int exitCode);
    // Number of messages waiting.
    std::size_t Pending() const;
    // A descriptor that polls readable while messages wait (owned by the queue).
    int WakeFd() const;

    struct State;

private:
    ThreadId id_;
    std::shared_ptr<State> state_;
};

// Posts a message to the queue of `target`. On success the queue takes the message (its payload included) and
// `message` is left empty; on failure (no such queue, or it is being destroyed) `message` is left untouched.
bool PostThreadMessage(ThreadId target, ThreadMessage& message);

// Convenience form for messages without payload.
bool PostThreadMessage(ThreadId target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
