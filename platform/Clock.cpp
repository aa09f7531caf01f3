#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_hookLock;
std::function<LocalTime()> g_localHook;
std::function<std::uint64_t()> g_monoHook;
std::function<std::int64_t()> g_unixHook;

}  // namespace

LocalTime GetLocalTimeNow()
{
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        if (g_localHook)
            return g_localHook();
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    localtime_r(&ts.tv_sec, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second reads as :59, as on Windows
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    t.weekday = parts.tm_wday;
    return t;
}

void SetLocalTimeHook(std::function<LocalTime()> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_localHook = std::move(hook);
}

int WeekdayOf(int year, int month, int day)
{
    // Sakamoto's method.
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12)
        return 0;
    if (month < 3)
        year -= 1;
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

std::uint64_t MonotonicMs()
{
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        if (g_monoHook)
            return g_monoHook();
    }
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetMonotonicHook(std::function<std::uint64_t()> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_monoHook = std::move(hook);
}

std::int64_t UnixTimeNow()
{
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        if (g_unixHook)
            return g_unixHook();
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetUnixTimeHook(std::function<std::int64_t()> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_unixHook = std::move(hook);
}
