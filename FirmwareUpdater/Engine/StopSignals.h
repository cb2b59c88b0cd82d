#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

// The one owner of the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP of a closed terminal or a
// dropped session, SIGQUIT), made first thing in main and kept to its end. It turns each into a call of the
// stage that runs when its watcher reads it, on a thread of its own, so that a run can end its update in
// order instead of dying in the middle of a message; only the first signal before any stage waits, for the
// first stage. The thread that makes it blocks the signals for the watch, and so does every thread started
// from it: the watcher reads them from a signal descriptor, and no handler interrupts a thread, nor waits in
// one for its next call of the system (as ThreadSanitizer defers a handler). A thread that was running
// before, and so takes a signal itself, has a handler that only writes the signal's number into a pipe the
// watcher reads too. A signal that is ignored when the watch begins stays ignored, as nohup and a shell's
// background jobs ask.
class StopSignals {
public:
    using Stage = std::function<void(int signal)>;

    // Until the first stage is set, each signal goes to early (which may be empty), and the first is kept for
    // that stage, as the program is not ready for it yet. Only one may exist at a time.
    explicit StopSignals(Stage early);
    // Once the run's end is decided, a signal that had its default action stays with the handler, which drops
    // it, or ends the process with the decided exit code; else it has its default action again. The thread
    // that made the watch takes the signals from then on.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The one of the process; null without one.
    static StopSignals* Current();

    // The stage that takes the signals read from now on; the first one set takes the kept signal at once. An
    // empty stage drops them. Returns after a stage running on the watcher's thread has returned.
    void SetStage(Stage stage);
    // The run's exit code is decided, and its line said: from now on a second stop signal, counting those
    // that came before, ends the process at once with that code, whatever stage runs, also after this watch
    // ended. The first decision counts.
    void Decide(int exitCode);

    // The signals taken, in order.
    static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", else "a signal".
    static const char* Name(int signal);

private:
    void Watch();
    // Takes the signals the descriptor holds.
    void TakeWaiting();
    void Take(int signal);

    Stage m_early;
    // Guards the stage, and its call, against a change of the stage.
    std::mutex m_lock;
    Stage m_stage;
    bool m_staged = false;
    // The first signal read before the first stage; 0 when none.
    int m_kept = 0;
    // The signals taken: those of kSignals not ignored.
    sigset_t m_taken{};
    int m_signalDescriptor = -1;
    int m_pipe[2] = {-1, -1};
    // What each of kSignals did before.
    std::array<struct sigaction, kSignals.size()> m_previous{};
    std::thread m_watcher;
};
