#include "Platform/Window/ClickCounter.h"

#include <cstdlib>

namespace Platform::Window {

bool ClickCounter::IsDoubleClick(uint32_t button, uint32_t time, Point point) {
    // The server's clock wraps after 49 days: the difference is taken modulo 2^32.
    const bool isDouble = m_pending && button == m_button && time - m_time <= kTime &&
                          std::abs(point.x - m_point.x) <= kDistance &&
                          std::abs(point.y - m_point.y) <= kDistance;
    m_pending = !isDouble;
    m_button = button;
    m_time = time;
    m_point = point;
    return isDouble;
}

} // namespace Platform::Window
