/*
 * Polls a child process without blocking, so that a hanging one fails its test instead of stalling
 * it.
 */
#include "LauncherTestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace LauncherTest {

bool WaitForChild(pid_t child, int& status, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        // An error other than EINTR ends the wait with false at once, without the kill.
        if (ended == child || (ended < 0 && errno != EINTR)) {
            return ended == child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

} // namespace LauncherTest
