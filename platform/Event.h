// Events in place of Win32 event objects: a manual-reset event stays set until it is reset and releases every
// waiter; an auto-reset event releases one waiter and resets itself. WaitAny waits on several at once, as
// WaitForMultipleObjects does with "wait for any".
#pragma once

#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace detail {
struct EventWaiter;
}

class Event
{
public:
    // A manual-reset or an auto-reset event, set or not set to begin with.
    explicit Event(bool manualReset, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Sets the event and wakes its waiters.
    void Set();
    // Clears the event.
    void Reset();
    // Whether the event is set (does not consume an auto-reset event).
    bool IsSet() const;
    // Waits until the event is set, at most timeoutMs (negative: no limit); true when it was set. An auto-reset
    // event is consumed by the wait that it ends.
    bool Wait(int timeoutMs);

private:
    friend int WaitAny(const Event* const* events, std::size_t count, int timeoutMs);
    bool TryTake();  // under lock_: true when set, consuming an auto-reset event

    mutable std::mutex lock_;
    bool manualReset_;
    bool set_;
    std::vector<detail::EventWaiter*> waiters_;
};

// What WaitAny returns when the time ran out.
constexpr int kWaitTimeout = -1;

// Waits until one of the events is set, at most timeoutMs (negative: no limit). Returns the index of the event
// that ended the wait (the lowest index when several are set; only that one is consumed), or kWaitTimeout.
int WaitAny(const Event* const* events, std::size_t count, int timeoutMs);
int WaitAny(std::initializer_list<Event*> events, int timeoutMs);
