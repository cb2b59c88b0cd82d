/*
 * Splits the real-time clock into UTC calendar fields.
 */
#include "Platform/Shell/SystemTime.h"

#include <time.h>

namespace Platform::Shell {

SystemTime GetSystemTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    // The tm fields count years from 1900 and months from 0; the division drops part milliseconds.
    return {
        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_wday, parts.tm_mday,
        parts.tm_hour,        parts.tm_min,     parts.tm_sec,  static_cast<int32_t>(now.tv_nsec / 1000000)};
}

} // namespace Platform::Shell
