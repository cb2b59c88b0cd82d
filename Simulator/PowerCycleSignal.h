#pragma once

#include <csignal>
#include <thread>

namespace Simulator {

class SimulatedKeyboard;

// Power-cycles a keyboard whenever the process gets SIGUSR1, so that a run can complete a keyboard that
// waits for its power cycle from outside. The handler only wakes a thread of this object, which does the
// power cycle. The latest one made gets the signal; the handler before it comes back when it goes.
class PowerCycleSignal {
public:
    explicit PowerCycleSignal(SimulatedKeyboard& keyboard);
    ~PowerCycleSignal();
    PowerCycleSignal(const PowerCycleSignal&) = delete;
    PowerCycleSignal& operator=(const PowerCycleSignal&) = delete;

private:
    void Run(SimulatedKeyboard& keyboard);

    int m_read = -1;
    int m_write = -1;
    int m_previousWrite = -1; // of the one before
    struct sigaction m_previous {};
    std::thread m_thread;
};

} // namespace Simulator
