/*
 * Subtracts the time between calls from a countdown, which Start sets to the delay and Due, on
 * expiry, to the interval.
 */
#include "OVFramework/Controls/PressRepeat.h"

namespace OV {

void PressRepeat::Start(double now) {
    m_stamp = now;
    m_countdown = m_delay;
}

bool PressRepeat::Due(double now) {
    m_countdown -= now - m_stamp;
    m_stamp = now;
    if (m_countdown > kClockSlack)
        return false;
    m_countdown = m_interval;
    return true;
}

} // namespace OV
