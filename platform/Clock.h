// The clocks of the system: the local wall-clock time (for the log, record names and dates) and a monotonic
// millisecond counter (for time-outs, clocks and statistics). Tests replace either through a hook.
#pragma once

#include <cstdint>
#include <functional>

// The local date and time as the platform reports it (the fields of a Windows SYSTEMTIME).
struct LocalTime {
    int year = 1970;
    int month = 1;        // 1-12
    int day = 1;          // 1-31
    int hour = 0;         // 0-23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4;      // 0 = Sunday
};

// The current local time (the hook's answer when one is set).
LocalTime GetLocalTimeNow();

// Replaces the local clock; an empty function restores the real one.
void SetLocalTimeHook(std::function<LocalTime()> hook);

// Day of the week (0 = Sunday) of a Gregorian date.
int WeekdayOf(int year, int month, int day);

// Milliseconds of a monotonic clock since an arbitrary start (the hook's answer when one is set).
std::uint64_t MonotonicMs();

// The monotonic clock cut to 32 bits, as GetTickCount counts: it wraps after 49.7 days.
inline std::uint32_t GetTickCountMs() { return static_cast<std::uint32_t>(MonotonicMs()); }

// Replaces the monotonic clock; an empty function restores the real one.
void SetMonotonicHook(std::function<std::uint64_t()> hook);

// Seconds since 1970-01-01 UTC (the hook's answer when one is set), as time() counts them.
std::int64_t UnixTimeNow();

// Replaces the Unix time; an empty function restores the real one.
void SetUnixTimeHook(std::function<std::int64_t()> hook);
