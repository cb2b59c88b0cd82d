#pragma once

#include <cstdint>

namespace OV {

// The splash window's progress bar: a position from 0 to 100 and a timed run of steps toward a value.
class SplashProgress {
public:
    void SetPosition(int32_t position);
    int32_t GetPosition() const { return m_position; }
    // Starts at `from` and steps toward `to` four times a second for the seconds; true when the 250 ms timer
    // is to run. With no time the bar is at `to` at once.
    bool Animate(int32_t from, int32_t to, int32_t seconds);
    // One tick of the timer: one step; true while more steps are due.
    bool Tick();

private:
    int32_t m_position = 0;
    int32_t m_step = 10;
    int64_t m_countdown = 0;
};

} // namespace OV
