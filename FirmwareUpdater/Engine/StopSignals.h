#pragma once

#include <csignal>
#include <functional>
#include <thread>

// Turns SIGINT and SIGTERM into a call of onStop on a thread of its own, so that a run without a window
// can end its update in order instead of dying in the middle of a message. The handler only writes the
// signal's number into a pipe. The newest takes the signals; the previous one, and its handlers, come back
// with its end.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // "SIGINT", "SIGTERM", else "a signal".
    static const char* Name(int signal);

private:
    void Watch();

    std::function<void(int)> m_onStop;
    int m_pipe[2] = {-1, -1};
    int m_previousPipe = -1;
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
    std::thread m_watcher;
};
