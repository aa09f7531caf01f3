/*
 * Delivers messages between threads through a registry that maps each id to a shared State. A post
 * looks up the State under the registry lock, releases that lock, and then queues the message
 * under the State's own lock. The shared pointer keeps the State alive if its queue is destroyed
 * in between, and `closed` then makes the post fail. A post wakes a receiver blocked on the
 * condition variable as well as a poll on the wake fd. The taking methods all go through
 * WaitMessage.
 */
#include "platform/ThreadQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

struct ThreadQueue::State {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<ThreadMessage> messages;
    bool closed = false;
    int wakeFd = -1;

    // Keeps the wake fd readable exactly while messages wait; called under lock.
    void SignalNonEmpty()
    {
        // Runs after the push, so size 1 means the queue was empty before. Three posts in a row
        // write once, and the single read on draining undoes that.
        if (wakeFd >= 0 && messages.size() == 1) {
            const std::uint64_t one = 1;
            ssize_t r;
            do {
                r = write(wakeFd, &one, sizeof one);
            } while (r < 0 && errno == EINTR);
        }
    }
    void SignalEmptyIfDrained()
    {
        // Reading an eventfd resets its counter to zero, which ends its readability.
        if (wakeFd >= 0 && messages.empty()) {
            std::uint64_t value;
            ssize_t r;
            do {
                r = read(wakeFd, &value, sizeof value);
            } while (r < 0 && errno == EINTR);
        }
    }
};

namespace {
std::mutex g_registryLock;
std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue::State>>& Registry()
{
    // Allocated and never deleted, so the map still exists while static objects are destroyed at
    // exit.
    static auto* registry = new std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue::State>>();
    return *registry;
}
std::atomic<ThreadId> g_nextId{0};

std::shared_ptr<ThreadQueue::State> Lookup(ThreadId id)
{
    std::lock_guard<std::mutex> guard(g_registryLock);
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}
}  // namespace

ThreadQueue::ThreadQueue() : id_(++g_nextId), state_(std::make_shared<State>())
{
    if (id_ == 0)  // the counter wrapped: 0 means no queue
        id_ = ++g_nextId;
    // If this fails, wakeFd is -1 and the signal helpers do nothing; blocking waits still work
    // through the condition variable.
    state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::lock_guard<std::mutex> guard(g_registryLock);
    Registry()[id_] = state_;
}

ThreadQueue::~ThreadQueue()
{
    {
        // Unregistering comes first and stops new lookups; `closed` then turns away a poster that
        // already holds the State.
        std::lock_guard<std::mutex> guard(g_registryLock);
        Registry().erase(id_);
    }
    std::deque<ThreadMessage> undelivered;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->closed = true;
        undelivered.swap(state_->messages);
        if (state_->wakeFd >= 0)
            close(state_->wakeFd);
        state_->wakeFd = -1;
    }
    // The payloads of `undelivered` are destroyed here, outside the lock.
}

bool ThreadQueue::WaitMessage(ThreadMessage& out, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(state_->lock);
    auto ready = [&] { return !state_->messages.empty(); };
    // The predicate is tested before sleeping and after each wake-up, so a message already queued
    // is taken at once and a spurious wake-up is ignored.
    if (timeoutMs < 0)
        state_->arrived.wait(guard, ready);
    else if (!state_->arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    out = std::move(state_->messages.front());
    state_->messages.pop_front();
    state_->SignalEmptyIfDrained();
    return true;
}

bool ThreadQueue::GetMessage(ThreadMessage& out)
{
    // Without a time limit this returns only with a message, so the result needs no check.
    WaitMessage(out, -1);
    return out.message != WM_QUIT;
}

bool ThreadQueue::PeekMessage(ThreadMessage& out)
{
    return WaitMessage(out, 0);
}

void ThreadQueue::PostQuitMessage(int exitCode)
{
    // Goes to the back of the queue, so messages posted earlier are still received before the
    // quit.
    PostThreadMessage(id_, WM_QUIT, static_cast<std::uintptr_t>(exitCode), 0);
}

std::size_t ThreadQueue::Pending() const
{
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->messages.size();
}

int ThreadQueue::WakeFd() const
{
    return state_->wakeFd;
}

bool PostThreadMessage(ThreadId target, ThreadMessage& message)
{
    std::shared_ptr<ThreadQueue::State> state = Lookup(target);
    if (!state)
        return false;
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->closed)
        return false;
    state->messages.push_back(std::move(message));
    // Moving empties only the payload pointer; the number and the two words need this reset.
    message = ThreadMessage{};
    state->SignalNonEmpty();
    state->arrived.notify_one();
    return true;
}

bool PostThreadMessage(ThreadId target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    ThreadMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return PostThreadMessage(target, m);
}
