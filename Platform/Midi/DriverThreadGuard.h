#pragma once

#include <exception>
#include <utility>

namespace Platform::Midi {

// Writes the line for what work on a driver thread raised.
void ReportDropped(const char* what) noexcept;

// Runs work of a driver's own thread, where no caller could catch what it raises: what escapes (a client
// callback that raises, or runs out of memory) is dropped with one line on standard error, so that
// neither the thread nor the program ends.
template <typename Work>
void RunGuarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& error) {
        ReportDropped(error.what());
    } catch (...) {
        ReportDropped("an unknown exception");
    }
}

} // namespace Platform::Midi
