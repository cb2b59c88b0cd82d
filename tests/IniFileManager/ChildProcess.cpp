/*
 * Starts a program with its standard output going into a pipe, and keeps the pipe's read end
 * together with the process id. WaitForLine and Output take bytes from that one pipe, so a line
 * that the first has read no longer shows up in the second. Wait collects the ended child and sets
 * the id to -1; from then on Kill and the destructor send no signal, since the system may give the
 * number to another process.
 */
#include "tests/IniFileManager/ChildProcess.h"

#include <csignal>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Keeps the inherited variables that no change names, then appends the changes that hold a value.
// With HOME=/a inherited, the changes "HOME=/b" and "LANG" give HOME=/b at the end and no LANG.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        bool changed = false;
        // Without a '=' find gives npos and substr takes the whole text, so "NAME" and
        // "NAME=value" both match the variable NAME.
        for (const std::string& change : changes)
            changed = changed || change.substr(0, change.find('=')) == name;
        if (!changed)
            environment.push_back(variable);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos)
            environment.push_back(change);
    }
    return environment;
}

// The pointers lead into the given strings, which must outlive them unchanged. The null at the end
// is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environmentChanges) {
    int pipeEnds[2];
    // Both ends close by themselves when the child starts its program. The copy that dup2 makes as
    // standard output lacks that flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environment = ChangedEnvironment(environmentChanges);
    const int error = posix_spawn(&m_pid, argumentTexts[0].c_str(), &actions, nullptr,
                                  Pointers(argumentTexts).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or reading would never come to the end of the output.
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
    // posix_spawn returns its error number and leaves the id unspecified on failure.
    if (error != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + arguments[0]);
    }
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        Kill();
        Wait();
    }
    if (m_output >= 0)
        close(m_output);
}

void ChildProcess::Kill() {
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
}

int ChildProcess::Wait(std::chrono::milliseconds deadline) {
    if (m_pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG waitpid gives 0 as long as the child runs, so this loop looks again every 2 ms.
    while ((ended = waitpid(m_pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(m_pid, SIGKILL);
            // After SIGKILL this waits without a limit, so that no ended child is left
            // uncollected.
            waitpid(m_pid, &status, 0);
            m_pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::WaitForLine(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The time left is worked out anew for each byte, so the deadline holds for the whole
        // line.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{m_output, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char byte = 0;
        // One byte at a time, so that nothing after the line break is taken from the pipe. The end
        // of the output also gives false.
        if (read(m_output, &byte, 1) != 1)
            return false;
        if (byte == '\n')
            return true;
    }
}

std::string ChildProcess::Output() {
    std::string output;
    char block[4096];
    ssize_t count = 0;
    // Reads until no process holds the write end any more.
    while ((count = read(m_output, block, sizeof block)) > 0)
        output.append(block, static_cast<size_t>(count));
    return output;
}
