#pragma once

#include <csignal>

#include <unistd.h>

namespace TestSupport {

// Sends the signal to the process, as a terminal or another program does. raise() would send it to the
// calling thread, which blocks the stop signals while they are watched: it would wait there, unseen.
inline void SignalThisProcess(int signal) {
    ::kill(::getpid(), signal);
}

} // namespace TestSupport
