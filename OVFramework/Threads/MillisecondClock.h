#pragma once

#include <cstdint>

namespace OV {

// Milliseconds of a monotonic clock as a 32-bit count that wraps about every 49.7 days; compare two
// readings by their unsigned difference.
uint32_t GetMillisecondClock();

// The 32-bit millisecond count of a monotonic reading in seconds and nanoseconds.
uint32_t ToMillisecondClock(int64_t seconds, int64_t nanoseconds);

} // namespace OV
