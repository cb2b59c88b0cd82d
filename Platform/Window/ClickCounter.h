#pragma once

#include "Platform/Window/WindowSystem.h"

#include <cstdint>

namespace Platform::Window {

// Tells double clicks as Windows does: a second press of the same button within 500 ms and 2 pixels of the
// first is a double click; the press after a double click is a first press again.
class ClickCounter {
public:
    static constexpr uint32_t kTime = 500;
    static constexpr int32_t kDistance = 2;

    // Whether the press of the button (1, 2 or 4) at the time (milliseconds of the server's clock) and point
    // is a double click.
    bool IsDoubleClick(uint32_t button, uint32_t time, Point point);

private:
    bool m_pending = false;
    uint32_t m_button = 0;
    uint32_t m_time = 0;
    Point m_point;
};

} // namespace Platform::Window
