#pragma once

#include <chrono>

namespace OV {

// Waits awake until `done` answers true or the clock reaches `until`; answers whether `done` did. The thread
// never gives its processor away meanwhile: on a busy machine one that yields or sleeps may not run again for
// milliseconds. For waits of microseconds only. `done` is asked about every microsecond, so that a lock it
// takes is seldom in the way of the thread that makes it true.
template <class Done>
bool SpinUntil(std::chrono::steady_clock::time_point until, Done done) {
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        for (int pause = 0; pause < 16; ++pause) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
}

} // namespace OV
