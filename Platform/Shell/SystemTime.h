#pragma once

#include <cstdint>

namespace Platform::Shell {

// The current time in UTC as Windows' SYSTEMTIME gives it: month 1-12, day of week 0 = Sunday.
struct SystemTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfWeek = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

SystemTime GetSystemTime();

} // namespace Platform::Shell
