/*
 * Keeps a bar position within 0 to 100 and moves it by equal steps, Animate setting the step and
 * count that Tick then uses up.
 */
#include "OVFramework/Window/SplashProgress.h"

#include <algorithm>

namespace OV {

void SplashProgress::SetPosition(int32_t position) {
    m_position = std::clamp(position, 0, 100);
}

bool SplashProgress::Animate(int32_t from, int32_t to, int32_t seconds) {
    m_countdown = 0;
    if (seconds <= 0) {
        SetPosition(to);
        return false;
    }
    SetPosition(from);
    m_countdown = int64_t{seconds} * 4;
    // From 0 to 100 in 5 seconds is 20 ticks of 5.
    m_step = static_cast<int32_t>((int64_t{to} - from) / m_countdown);
    return true;
}

bool SplashProgress::Tick() {
    SetPosition(m_position + m_step);
    if (m_countdown >= 2) {
        --m_countdown;
        return true;
    }
    m_countdown = 0;
    return false;
}

} // namespace OV
