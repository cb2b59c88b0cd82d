#pragma once

#include <cstdint>

namespace OV {

// Seconds summed from readings of the 32-bit millisecond clock. Each step is the unsigned difference to the
// previous reading, so a clock left unread for more than 24.8 days, or one that wraps, still counts forward.
// Not guarded: one thread reads it.
class ElapsedSecondsClock {
public:
    explicit ElapsedSecondsClock(uint32_t firstReading) : m_last(firstReading) {}

    // Adds the time since the previous reading and answers the seconds so far.
    double Advance(uint32_t now) {
        m_elapsed += static_cast<double>(now - m_last) / 1000.0;
        m_last = now;
        return m_elapsed;
    }

private:
    uint32_t m_last;
    double m_elapsed = 0.0;
};

} // namespace OV
