#pragma once

#include <cstdint>

namespace OV {

// Milliseconds of a monotonic clock as a 32-bit count that wraps about every 49.7 days; compare two
// readings by their unsigned difference.
uint32_t GetMillisecondClock();

} // namespace OV
