/*
 * Reduces the monotonic system clock to a wrapping 32-bit millisecond count.
 */
#include "OVFramework/Threads/MillisecondClock.h"

#include <time.h>

namespace OV {

uint32_t ToMillisecondClock(int64_t seconds, int64_t nanoseconds) {
    const uint64_t milliseconds =
        static_cast<uint64_t>(seconds) * 1000u + static_cast<uint64_t>(nanoseconds) / 1000000u;
    // Keeps the low 32 bits: 4294968 seconds is 4294968000 ms, which becomes 704.
    return static_cast<uint32_t>(milliseconds);
}

uint32_t GetMillisecondClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ToMillisecondClock(now.tv_sec, now.tv_nsec);
}

} // namespace OV
