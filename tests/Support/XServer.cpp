/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start forks, the
 * child execs the server with the pipe's write end, and the parent reads until a newline arrives
 * or the time is up. Stop ends and reaps the child. SharedXServer keeps one such server for each
 * depth until the program exits.
 */
#include "tests/Support/XServer.h"

#include "tests/Support/Deadline/Deadline.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it, so the end is capped at the size: "/usr/bin:/bin"
        // gives 0 to 8, then 9 to 13, and start 14 ends the loop.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

XServer::~XServer() {
    Stop();
}

bool XServer::Start(std::string& reason) {
    const std::string program = FindOnPath("Xvfb");
    if (program.empty()) {
        reason = "no X server for the test: Xvfb is not on PATH (scripts/install-deps installs it)";
        return false;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        reason = "no pipe for the X server's display number";
        return false;
    }
    const std::string displayFd = std::to_string(pipeEnds[1]);
    const std::string screen = "1024x768x" + std::to_string(m_depth);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server must not outlive a test program that crashed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before the prctl call sends no signal any more, so the child checks
        // for it.
        if (getppid() != parent)
            _exit(127);
        // Only the write end loses its close-on-exec flag, so the server inherits it under the
        // number given to -displayfd.
        fcntl(pipeEnds[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(program.c_str(), "Xvfb", "-displayfd", displayFd.c_str(), "-nolisten", "tcp", "-noreset",
              "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early gives end of file at once instead of
    // using up the wait.
    close(pipeEnds[1]);
    if (m_pid < 0) {
        close(pipeEnds[0]);
        reason = "the X server could not be started";
        return false;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The number may come in pieces; only the newline shows that it is whole.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char chunk[16];
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        number.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (number.find('\n') == std::string::npos) {
        Stop();
        reason = "the X server did not tell its display number";
        return false;
    }
    m_displayName = ":" + number.substr(0, number.find('\n'));
    return true;
}

void XServer::Stop() {
    // This also keeps -1 from kill, which would signal every process it may.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) != 0; }, std::chrono::seconds(10))) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

XServer* SharedXServer(std::string& reason, int depth) {
    struct Shared {
        XServer server;
        std::string failure;
        bool started;
        explicit Shared(int screenDepth) : server(screenDepth), started(server.Start(failure)) {}
    };
    static std::mutex mutex;
    static std::map<int, Shared> servers;
    const std::lock_guard lock(mutex);
    // A failed start stays in the map too, so later calls get the same reason without another try.
    Shared& shared = servers.try_emplace(depth, depth).first->second;
    reason = shared.failure;
    return shared.started ? &shared.server : nullptr;
}

} // namespace TestSupport
