#include "Platform/Window/WheelAccumulator.h"

#include "Platform/Window/Message.h"

namespace Platform::Window {

std::optional<WheelCode> WheelAccumulator::Add(int32_t delta) {
    const int64_t sum = static_cast<int64_t>(m_sum) + delta;
    // What is left is below one notch, so the sum never overflows.
    m_sum = static_cast<int32_t>(sum % WHEEL_DELTA);
    if (sum >= WHEEL_DELTA)
        return m_horizontal ? WheelCode::Right : WheelCode::Away;
    if (sum <= -WHEEL_DELTA)
        return m_horizontal ? WheelCode::Left : WheelCode::Toward;
    return std::nullopt;
}

} // namespace Platform::Window
