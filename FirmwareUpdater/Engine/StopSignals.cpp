#include "FirmwareUpdater/Engine/StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace {

// The write end of the newest watcher's pipe, for the handler.
std::atomic<int> handlerPipe{-1};

void OnSignal(int signal) {
    const int saved = errno;
    const int descriptor = handlerPipe.load();
    const auto byte = static_cast<unsigned char>(signal);
    if (descriptor >= 0) [[maybe_unused]]
        const ssize_t written = ::write(descriptor, &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> onStop) : m_onStop(std::move(onStop)) {
    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the stop signals");
    // A full pipe drops a repeated signal rather than blocking the handler.
    ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
    // The watcher never takes a stop signal itself: a handler deferred there (as ThreadSanitizer defers one)
    // would wait behind the restarted read for the very byte it writes, and the signal would be lost.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kSignals)
        sigaddset(&stops, signal);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &stops, &previousMask);
    try {
        m_watcher = std::thread([this] { Watch(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    m_previousPipe = handlerPipe.exchange(m_pipe[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t index = 0; index < kSignals.size(); ++index) {
        ::sigaction(kSignals[index], nullptr, &m_previous[index]);
        if (m_previous[index].sa_handler != SIG_IGN)
            ::sigaction(kSignals[index], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    // A signal whose action was the default stays with the handler, which drops it once no watch is left:
    // the process is ending then, and the signal would kill it before it says how it ended.
    for (size_t index = 0; index < kSignals.size(); ++index) {
        if (m_previous[index].sa_handler != SIG_DFL)
            ::sigaction(kSignals[index], &m_previous[index], nullptr);
    }
    handlerPipe.store(m_previousPipe);
    // A zero byte ends the watcher.
    const unsigned char end = 0;
    while (::write(m_pipe[1], &end, 1) < 0 && errno == EINTR) {
    }
    m_watcher.join();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

const char* StopSignals::Name(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "a signal";
    }
}

void StopSignals::Watch() {
    for (;;) {
        unsigned char signal = 0;
        const ssize_t read = ::read(m_pipe[0], &signal, 1);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0 || signal == 0)
            return;
        m_onStop(signal);
    }
}
