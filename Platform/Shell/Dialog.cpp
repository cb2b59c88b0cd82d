#include "Platform/Shell/Dialog.h"

#include "Platform/Shell/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

// The dialogs' processes that EndDialogs may signal, each the leader of its process group. A process leaves
// the list before it is reaped, so that the group signalled is never one that the system has given to
// another process since (a group's number stays its leader's until the leader is reaped).
struct Dialogs {
    std::mutex lock;
    std::set<pid_t> processes;
    bool ended = false;
};

Dialogs& RunningDialogs() {
    static Dialogs dialogs;
    return dialogs;
}

// Ends the group; a member stopped meanwhile (by anyone's SIGSTOP) would otherwise keep the SIGTERM pending.
void EndGroup(pid_t leader) {
    kill(-leader, SIGTERM);
    kill(-leader, SIGCONT);
}

// Waits for the process to end without reaping it.
void AwaitEnd(pid_t process) {
    siginfo_t end;
    while (waitid(P_PID, static_cast<id_t>(process), &end, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

// Where the system gives no descriptor for a process (a kernel before 5.3, or a filter that refuses the
// call): a thread that takes none of the program's signals waits for its end and then closes the write end
// of a pipe. The read end, or -1 with errno's value in `error`.
int WatchEnd(pid_t process, std::thread& watch, int& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        watch = std::thread([process, written = ends[1]] {
            AwaitEnd(process);
            close(written);
        });
    } catch (const std::system_error& failure) {
        error = failure.code().value();
        close(ends[1]);
        close(ends[0]);
        ends[0] = -1;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ends[0];
}

} // namespace

Dialog::~Dialog() {
    End();
    Finish();
}

bool Dialog::Start(const std::vector<std::string>& arguments, int input, int output, int& error) {
    if (m_process > 0) {
        error = EBUSY;
        return false;
    }
    {
        // Started and noted under the lock: EndDialogs either keeps it from starting or reaches it.
        Dialogs& dialogs = RunningDialogs();
        const std::lock_guard hold(dialogs.lock);
        if (dialogs.ended) {
            error = ECANCELED;
            return false;
        }
        const std::optional<pid_t> process = StartDetachedProgram(arguments, input, output, error);
        if (!process)
            return false;
        dialogs.processes.insert(*process);
        m_process = *process;
    }
    // The process is not reaped before Finish: the number still names it here.
    m_end = static_cast<int>(syscall(SYS_pidfd_open, m_process, 0));
    if (m_end < 0)
        m_end = WatchEnd(m_process, m_endWatch, error);
    if (m_end >= 0)
        return true;
    End();
    Finish();
    return false;
}

void Dialog::End() {
    if (m_process <= 0)
        return;
    Dialogs& dialogs = RunningDialogs();
    const std::lock_guard hold(dialogs.lock);
    if (dialogs.processes.contains(m_process))
        EndGroup(m_process);
}

std::optional<int> Dialog::Finish() {
    if (m_process <= 0)
        return std::nullopt;
    const pid_t process = m_process;
    m_process = -1;
    // Its end is awaited without reaping it, so that its number stays its own until it leaves the list, and
    // EndDialogs still reaches it meanwhile; the watch, if any, has seen the end before the number goes.
    AwaitEnd(process);
    if (m_endWatch.joinable())
        m_endWatch.join();
    if (m_end >= 0)
        close(m_end);
    m_end = -1;
    {
        Dialogs& dialogs = RunningDialogs();
        const std::lock_guard hold(dialogs.lock);
        dialogs.processes.erase(process);
    }
    return WaitForProgram(process);
}

void EndDialogs() {
    Dialogs& dialogs = RunningDialogs();
    const std::lock_guard hold(dialogs.lock);
    dialogs.ended = true;
    for (const pid_t dialog : dialogs.processes)
        EndGroup(dialog);
}

} // namespace Platform::Shell
