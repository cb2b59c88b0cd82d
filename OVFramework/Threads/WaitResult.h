#pragma once

#include <cstdint>

namespace OV {

// The results of a wait, and the time-out that waits without limit, as the system's waits give them.
inline constexpr uint32_t WaitSignalled = 0;
inline constexpr uint32_t WaitTimedOut = 258;
inline constexpr uint32_t WaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t WaitForever = 0xFFFFFFFF;

} // namespace OV
