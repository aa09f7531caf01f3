// The chat's flood rule: after a send, nothing more is sent for 2000 milliseconds. Texts and faces share it. The
// first send is never held back: until something was sent the rule is in its "nothing sent yet" state, whatever
// the clock reads (a tick of 0 is a time like any other). Times are the 32-bit millisecond tick; the difference
// is taken unsigned, so the rule holds across the tick's wrap-around.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class ChatFloodRule
{
public:
    static constexpr std::uint32_t kIntervalMs = 2000;

    // The rule reading `clock` (the platform's tick when empty).
    explicit ChatFloodRule(std::function<std::uint32_t()> clock = {});

    // True when a send may go out now.
    bool MaySend() const;
    // Records a send made now.
    void Sent();
    // The tick of the last send; none before the first.
    std::optional<std::uint32_t> LastSend() const { return m_lastSend; }

private:
    std::function<std::uint32_t()> m_clock;
    std::optional<std::uint32_t> m_lastSend;
};
