#pragma once

#include <cstdint>
#include <optional>

namespace Platform::Window {

// The wheel codes the controls see: 0 toward the user, 1 away, 2 to the left, 3 to the right.
enum class WheelCode : uint32_t { Toward = 0, Away = 1, Left = 2, Right = 3 };

// Collects the wheel deltas of one axis until they make whole notches of 120: then the notches are taken off
// and the direction is told once, however many there were.
class WheelAccumulator {
public:
    explicit WheelAccumulator(bool horizontal) : m_horizontal(horizontal) {}

    // The direction when the sum reached a notch; nothing otherwise.
    std::optional<WheelCode> Add(int32_t delta);
    int32_t GetRemainder() const { return m_sum; }

private:
    bool m_horizontal;
    int32_t m_sum = 0;
};

} // namespace Platform::Window
