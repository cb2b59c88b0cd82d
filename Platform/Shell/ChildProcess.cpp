#include "Platform/Shell/ChildProcess.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform::Shell {

namespace {

// The child's start: standard input and output from the descriptors given (input from /dev/null where none
// is), nothing else open beyond standard error, a session of its own, no signal blocked, and the signals the
// program ignores or handles at their defaults (a viewer that inherited an ignored SIGPIPE would write to a
// closed pipe for ever). The first failure's errno value; 0 when all is set.
int Prepare(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes, int input, int output) {
    sigset_t none;
    sigset_t reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM})
        sigaddset(&reset, signal);
    const int results[] = {
        input >= 0 ? posix_spawn_file_actions_adddup2(&actions, input, 0)
                   : posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0),
        output >= 0 ? posix_spawn_file_actions_adddup2(&actions, output, 1) : 0,
        // A descriptor that a library opened without close-on-exec stays with the program too.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3),
        posix_spawnattr_setsigmask(&attributes, &none),
        posix_spawnattr_setsigdefault(&attributes, &reset),
        posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK |
                                                                 POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID)),
    };
    for (const int result : results) {
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

std::optional<pid_t> StartDetachedProgram(const std::vector<std::string>& arguments, int input, int output,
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
    error = Prepare(actions, attributes, input, output);
    if (error == 0)
        error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;
    return child;
}

std::optional<int> WaitForProgram(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

} // namespace Platform::Shell
