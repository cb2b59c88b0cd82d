#include "FirmwareUpdater/Engine/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// The write end of the watcher's pipe, for the handler; -1 without a watch.
std::atomic<int> handlerPipe{-1};
// The stop signals that came since the watch began, to the handler or the descriptor.
std::atomic<int> signalsReceived{0};
// The decided exit code, before the decision none an exit code can be.
constexpr int kUndecided = std::numeric_limits<int>::min();
std::atomic<int> decidedExit{kUndecided};
StopSignals* current = nullptr;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads and counts without a lock");

void OnSignal(int signal) {
    const int saved = errno;
    const int come = signalsReceived.fetch_add(1) + 1;
    const int descriptor = handlerPipe.load();
    if (descriptor < 0) {
        // No watcher reads the byte any more: the process is ending with its code decided.
        if (const int code = decidedExit.load(); code != kUndecided && come >= 2)
            ::_exit(code);
    } else {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(Stage early) : m_early(std::move(early)) {
    if (current)
        throw std::logic_error("a second owner of the stop signals");
    sigemptyset(&m_taken);
    for (size_t index = 0; index < kSignals.size(); ++index) {
        ::sigaction(kSignals[index], nullptr, &m_previous[index]);
        if (m_previous[index].sa_handler != SIG_IGN)
            sigaddset(&m_taken, kSignals[index]);
    }
    m_signalDescriptor = ::signalfd(-1, &m_taken, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_signalDescriptor < 0)
        throw std::runtime_error("no descriptor for the stop signals");
    if (::pipe2(m_pipe, O_CLOEXEC) != 0) {
        ::close(m_signalDescriptor);
        throw std::runtime_error("no pipe for the stop signals");
    }
    // A full pipe drops a repeated signal rather than blocking the handler.
    ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
    signalsReceived = 0;
    decidedExit = kUndecided;
    sigset_t previousMask;
    // Before the watcher starts, which keeps the mask too.
    ::pthread_sigmask(SIG_BLOCK, &m_taken, &previousMask);
    try {
        m_watcher = std::thread([this] { Watch(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        ::close(m_signalDescriptor);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        throw;
    }
    current = this;
    handlerPipe = m_pipe[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        if (sigismember(&m_taken, signal))
            ::sigaction(signal, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    // A signal whose action was the default stays with the handler once the run's end is decided: the
    // process is ending then, and the signal would kill it before it says how it ended. Undecided, it is the
    // default again.
    const bool decided = decidedExit.load() != kUndecided;
    for (size_t index = 0; index < kSignals.size(); ++index) {
        if (m_previous[index].sa_handler != SIG_DFL || !decided)
            ::sigaction(kSignals[index], &m_previous[index], nullptr);
    }
    handlerPipe = -1;
    // A zero byte ends the watcher, once it took the signals that came before.
    const unsigned char end = 0;
    while (::write(m_pipe[1], &end, 1) < 0 && errno == EINTR) {
    }
    m_watcher.join();
    // From now on this thread takes them, also those that came since the watcher's last read.
    ::pthread_sigmask(SIG_UNBLOCK, &m_taken, nullptr);
    ::close(m_signalDescriptor);
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
    current = nullptr;
}

StopSignals* StopSignals::Current() {
    return current;
}

void StopSignals::SetStage(Stage stage) {
    const std::lock_guard hold(m_lock);
    m_stage = std::move(stage);
    m_staged = true;
    if (const int kept = std::exchange(m_kept, 0); kept != 0 && m_stage)
        m_stage(kept);
}

void StopSignals::Decide(int exitCode) {
    int none = kUndecided;
    decidedExit.compare_exchange_strong(none, exitCode);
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
    pollfd watched[2] = {{m_signalDescriptor, POLLIN, 0}, {m_pipe[0], POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        TakeWaiting();
        if ((watched[1].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        unsigned char signal = 0;
        if (::read(m_pipe[0], &signal, 1) <= 0 || signal == 0) {
            TakeWaiting();
            return;
        }
        Take(signal);
    }
}

void StopSignals::TakeWaiting() {
    signalfd_siginfo taken{};
    while (::read(m_signalDescriptor, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
        signalsReceived.fetch_add(1);
        Take(static_cast<int>(taken.ssi_signo));
    }
}

void StopSignals::Take(int signal) {
    // The user insists on an end that is decided: nothing is left to do in order.
    if (const int code = decidedExit.load(); code != kUndecided && signalsReceived.load() >= 2)
        std::_Exit(code);
    {
        const std::lock_guard hold(m_lock);
        if (m_staged) {
            if (m_stage)
                m_stage(signal);
            return;
        }
        // Kept before the early stage runs, which may take its time: a stage set meanwhile takes it.
        if (m_kept == 0)
            m_kept = signal;
    }
    if (m_early)
        m_early(signal);
}
