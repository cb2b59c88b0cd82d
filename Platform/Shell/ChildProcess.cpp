#include "Platform/Shell/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform::Shell {

namespace {

// The child's start: standard input and output from the descriptors given, nothing else open beyond
// standard error, no signal blocked, and the signals the program ignores or handles at their defaults (a
// viewer that inherited an ignored SIGPIPE would write to a closed pipe for ever). The first failure's errno
// value; 0 when all is set.
int Prepare(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes, int input, int output,
            short extraFlags) {
    sigset_t none;
    sigset_t reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM})
        sigaddset(&reset, signal);
    const int results[] = {
        input >= 0 ? posix_spawn_file_actions_adddup2(&actions, input, 0) : 0,
        output >= 0 ? posix_spawn_file_actions_adddup2(&actions, output, 1) : 0,
        // A descriptor that a library opened without close-on-exec stays with the program too.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3),
        posix_spawnattr_setsigmask(&attributes, &none),
        posix_spawnattr_setsigdefault(&attributes, &reset),
        posix_spawnattr_setflags(
            &attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags)),
    };
    for (const int result : results) {
        if (result != 0)
            return result;
    }
    return 0;
}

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

// Starts the program; with `ownGroup` it leads a process group of its own.
std::optional<pid_t> Start(const std::vector<std::string>& arguments, int input, int output, bool ownGroup,
                           int& error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!argv[0]) {
        error = EINVAL;
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    error = posix_spawn_file_actions_init(&actions);
    if (error != 0)
        return std::nullopt;
    posix_spawnattr_t attributes;
    error = posix_spawnattr_init(&attributes);
    if (error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    pid_t child = 0;
    error = Prepare(actions, attributes, input, output, ownGroup ? POSIX_SPAWN_SETPGROUP : 0);
    if (error == 0 && ownGroup)
        error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0)
        error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;
    return child;
}

} // namespace

std::optional<pid_t> StartProgram(const std::vector<std::string>& arguments, int input, int output,
                                  int& error) {
    return Start(arguments, input, output, false, error);
}

std::optional<int> WaitForProgram(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

std::optional<pid_t> StartDialog(const std::vector<std::string>& arguments, int input, int output,
                                 int& error) {
    // Started and noted under the lock: EndDialogs either keeps it from starting or reaches it.
    Dialogs& dialogs = RunningDialogs();
    const std::lock_guard hold(dialogs.lock);
    if (dialogs.ended) {
        error = ECANCELED;
        return std::nullopt;
    }
    // A group of its own, so that a dialog's helpers (a wrapper script's zenity) end with it.
    const std::optional<pid_t> dialog = Start(arguments, input, output, true, error);
    if (dialog)
        dialogs.processes.insert(*dialog);
    return dialog;
}

std::optional<int> WaitForDialog(pid_t dialog) {
    // Its end is awaited without reaping it, so that its number stays its own until it leaves the list, and
    // EndDialogs still reaches it meanwhile.
    siginfo_t end;
    while (waitid(P_PID, static_cast<id_t>(dialog), &end, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        Dialogs& dialogs = RunningDialogs();
        const std::lock_guard hold(dialogs.lock);
        dialogs.processes.erase(dialog);
    }
    return WaitForProgram(dialog);
}

void EndDialog(pid_t dialog) {
    Dialogs& dialogs = RunningDialogs();
    const std::lock_guard hold(dialogs.lock);
    if (dialogs.processes.contains(dialog))
        kill(-dialog, SIGTERM);
}

void EndDialogs() {
    Dialogs& dialogs = RunningDialogs();
    const std::lock_guard hold(dialogs.lock);
    dialogs.ended = true;
    for (const pid_t dialog : dialogs.processes)
        kill(-dialog, SIGTERM);
}

} // namespace Platform::Shell
