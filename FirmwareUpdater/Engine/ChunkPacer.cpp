#include "FirmwareUpdater/Engine/ChunkPacer.h"

#include "OVFramework/Threads/SpinUntil.h"

#include <sys/prctl.h>

#include <thread>

namespace {

// How long before the end of a gap the thread stops sleeping: more than a loaded machine takes to wake it.
constexpr std::chrono::microseconds kAwakeStretch{150};

} // namespace

ChunkPacer::ChunkPacer(Clock::duration gap)
    : m_gap(gap), m_previousSlack(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

ChunkPacer::~ChunkPacer() {
    if (m_previousSlack > 0)
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(m_previousSlack), 0, 0, 0);
}

void ChunkPacer::WaitForGap() {
    const Clock::time_point wake = m_earliest - kAwakeStretch;
    if (Clock::now() < wake)
        std::this_thread::sleep_until(wake);
    OV::SpinUntil(m_earliest, [] { return false; });
}
