/*
 * Spaces out sends: MaySend only compares times, so the caller must report each send through Sent.
 */
#include "framework/ChatFloodRule.h"

#include "platform/Clock.h"

#include <utility>

ChatFloodRule::ChatFloodRule(std::function<std::uint32_t()> clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return GetTickCountMs(); };
}

bool ChatFloodRule::MaySend() const
{
    if (!m_lastSend)
        return true;
    // Last 4294966296, now 500: 1500 passed, still held back.
    const std::uint32_t passed = m_clock() - *m_lastSend;
    return passed >= kIntervalMs;
}

void ChatFloodRule::Sent() { m_lastSend = m_clock(); }
