/*
 * SIGUSR1 travels through a pipe: the handler writes one byte, and Run reads it on its own thread
 * and calls PowerCycle there, since a handler may not take locks. The destructor ends that thread
 * with a stop byte through the same pipe. As wakeFd belongs to the whole process, nested objects
 * have to go in the reverse order of their making.
 */
#include "Simulator/PowerCycleSignal.h"

#include "Simulator/SimulatedKeyboard.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace Simulator {

namespace {

constexpr char kPowerCycle = 'p';
constexpr char kStop = 's';

int wakeFd = -1; // the writing end of the pipe, for the handler

void OnSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    int saved = errno;
    [[maybe_unused]] auto written = write(wakeFd, &kPowerCycle, 1);
    errno = saved;
}

} // namespace

PowerCycleSignal::PowerCycleSignal(SimulatedKeyboard& keyboard) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the simulated keyboard's power cycle signal");
    m_read = ends[0];
    m_write = ends[1];
    m_previousWrite = wakeFd;
    // Set before sigaction, so the first signal already finds this pipe.
    wakeFd = m_write;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, &m_previous);
    m_thread = std::thread([this, &keyboard] { Run(keyboard); });
}

PowerCycleSignal::~PowerCycleSignal() {
    sigaction(SIGUSR1, &m_previous, nullptr);
    wakeFd = m_previousWrite;
    [[maybe_unused]] auto written = write(m_write, &kStop, 1);
    // Joined before the closes, as Run still reads m_read until it meets the stop byte.
    m_thread.join();
    close(m_write);
    close(m_read);
}

void PowerCycleSignal::Run(SimulatedKeyboard& keyboard) {
    for (;;) {
        char what = 0;
        ssize_t got = read(m_read, &what, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || what == kStop)
            return;
        keyboard.PowerCycle();
    }
}

} // namespace Simulator
