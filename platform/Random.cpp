/*
 * Fills a buffer from the kernel's generator unless a hook is set, in which case the hook's answer
 * is final.
 */
#include "platform/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>

namespace {
std::mutex g_lock;
std::function<bool(void*, std::size_t)> g_hook;
}  // namespace

bool GetRandomBytes(void* buffer, std::size_t n)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The hook runs with the lock held, so it must not call back into GetRandomBytes or
        // SetRandomHook.
        if (g_hook)
            return g_hook(buffer, n);
    }
    auto* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // getrandom may give fewer bytes than asked, so the loop goes on with the rest.
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

void SetRandomHook(std::function<bool(void*, std::size_t)> hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_hook = std::move(hook);
}
