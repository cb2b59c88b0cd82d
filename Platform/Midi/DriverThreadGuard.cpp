/*
 * Prints the report with C stdio, which raises nothing inside a noexcept function.
 */
#include "Platform/Midi/DriverThreadGuard.h"

#include <cstdio>

namespace Platform::Midi {

void ReportDropped(const char* what) noexcept {
    std::fprintf(stderr, "MIDI driver thread: dropped what a callback raised: %s\n", what);
}

} // namespace Platform::Midi
