#include "platform/Event.h"

#include <algorithm>
#include <chrono>

namespace detail {
// One waiting thread: the events it waits on poke it when they are set.
struct EventWaiter {
    std::mutex lock;
    std::condition_variable wake;
    bool poked = false;
};
}  // namespace detail

using detail::EventWaiter;

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set()
{
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
    // Every registered waiter is poked; one that finds the event already taken by another goes back to sleep.
    // A waiter unregisters under lock_ before it returns, so no pointer here dangles while lock_ is held.
    for (EventWaiter* w : waiters_) {
        std::lock_guard<std::mutex> wg(w->lock);
        w->poked = true;
        w->wake.notify_one();
    }
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    set_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return set_;
}

bool Event::TryTake()
{
    if (!set_)
        return false;
    if (!manualReset_)
        set_ = false;
    return true;
}

bool Event::Wait(int timeoutMs)
{
    Event* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

int WaitAny(const Event* const* events, std::size_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    EventWaiter waiter;

    // Looks at the events in order and takes the first one set. With `enlist`, registers the waiter with each
    // event it looks at in the same critical section, so a Set after the look pokes the waiter.
    auto look = [&](bool enlist) {
        for (std::size_t i = 0; i < count; ++i) {
            Event* e = const_cast<Event*>(events[i]);
            std::lock_guard<std::mutex> guard(e->lock_);
            if (e->TryTake())
                return static_cast<int>(i);
            if (enlist && std::find(e->waiters_.begin(), e->waiters_.end(), &waiter) == e->waiters_.end())
                e->waiters_.push_back(&waiter);
        }
        return kWaitTimeout;
    };

    int found = kWaitTimeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> wg(waiter.lock);
            waiter.poked = false;
        }
        found = look(true);
        if (found != kWaitTimeout)
            break;
        std::unique_lock<std::mutex> wg(waiter.lock);
        if (forever) {
            waiter.wake.wait(wg, [&] { return waiter.poked; });
        } else if (!waiter.wake.wait_until(wg, deadline, [&] { return waiter.poked; })) {
            wg.unlock();
            found = look(false);  // an event set right at the deadline still counts
            break;
        }
    }
    // Unregister under each event's lock: after this no Set can reach the waiter on this stack.
    for (std::size_t i = 0; i < count; ++i) {
        Event* e = const_cast<Event*>(events[i]);
        std::lock_guard<std::mutex> guard(e->lock_);
        auto& list = e->waiters_;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
    return found;
}

int WaitAny(std::initializer_list<Event*> events, int timeoutMs)
{
    return WaitAny(events.begin(), events.size(), timeoutMs);
}
