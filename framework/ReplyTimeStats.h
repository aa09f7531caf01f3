// ReplyTimeStats: how long the awaited requests took to get their replies since the last latency report. Each
// reply adds its milliseconds to a total, counts, and raises the longest time; a report takes the average (total
// divided by count, integer division) and the longest time, each capped at 60000 ms and both 0 when nothing was
// counted, and starts a new interval. The words are 32-bit, as the report carries them.
#pragma once

#include <cstdint>

class ReplyTimeStats
{
public:
    static constexpr std::uint32_t kCapMs = 60000;

    // Counts one reply that took `ms` milliseconds.
    void Add(std::uint32_t ms)
    {
        m_totalMs += ms;
        ++m_count;
        if (ms > m_longestMs)
            m_longestMs = ms;
    }

    // The average and the longest reply time of the interval, then clears it.
    void TakeReport(std::uint32_t* averageMs, std::uint32_t* longestMs)
    {
        std::uint32_t average = m_count ? m_totalMs / m_count : 0;
        std::uint32_t longest = m_count ? m_longestMs : 0;
        *averageMs = average < kCapMs ? average : kCapMs;
        *longestMs = longest < kCapMs ? longest : kCapMs;
        m_totalMs = m_count = m_longestMs = 0;
    }

    std::uint32_t TotalMs() const { return m_totalMs; }
    std::uint32_t Count() const { return m_count; }
    std::uint32_t LongestMs() const { return m_longestMs; }

private:
    std::uint32_t m_totalMs = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_longestMs = 0;
};
