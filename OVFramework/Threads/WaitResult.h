#pragma once

#include <chrono>
#include <cstdint>

namespace OV {

// The results of a wait, and the time-out that waits without limit, as the system's waits give them.
inline constexpr uint32_t WaitSignalled = 0;
inline constexpr uint32_t WaitTimedOut = 258;
inline constexpr uint32_t WaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t WaitForever = 0xFFFFFFFF;

// A time-out for the waits above. A negative time does not wait; a time too long for 32 bits waits the
// longest finite time, so that a limit never turns into waiting without limit.
constexpr uint32_t ToWaitMilliseconds(std::chrono::milliseconds time) {
    if (time.count() <= 0)
        return 0;
    if (time.count() >= static_cast<std::chrono::milliseconds::rep>(WaitForever))
        return WaitForever - 1;
    return static_cast<uint32_t>(time.count());
}

} // namespace OV
