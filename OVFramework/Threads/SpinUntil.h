#pragma once

#include <chrono>

namespace OV {

// Waits awake until `done` answers true or the clock reaches `until`; answers whether `done` did. The thread
// never gives its processor away meanwhile: on a busy machine one that yields or sleeps may not run again for
// milliseconds. For waits of microseconds only. `done` is asked about once a microsecond by the clock,
// however short a pause instruction takes on the processor, so that a lock it takes is seldom in the way of
// the thread that makes it true.
template <class Done>
bool SpinUntil(std::chrono::steady_clock::time_point until, Done done) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::microseconds kAskEvery{1};
    for (Clock::time_point nextAsk = Clock::now();;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextAsk || now >= until) {
            if (done())
                return true;
            if (now >= until)
                return false;
            nextAsk = now + kAskEvery;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace OV
