#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <thread>

// Turns the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP of a closed terminal or a dropped
// session, SIGQUIT) into a call of onStop on a thread of its own, so that a run can end its update in order
// instead of dying in the middle of a message. The handler only writes the signal's number into a pipe. A
// signal that is ignored when the watch begins stays ignored, as nohup and a shell's background jobs ask.
// The newest takes the signals; the previous one, and its handlers, come back with its end. A signal that
// had its default action stays handled until the process exits: after the last watch it is dropped. The
// watcher's own thread never takes one.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signals taken, in order.
    static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", else "a signal".
    static const char* Name(int signal);

private:
    void Watch();

    std::function<void(int)> m_onStop;
    int m_pipe[2] = {-1, -1};
    int m_previousPipe = -1;
    // What each of kSignals did before.
    std::array<struct sigaction, kSignals.size()> m_previous{};
    std::thread m_watcher;
};
