#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>

namespace TestSupport {

// The signals that ask the program to end, with the names its line gives them.
inline constexpr std::pair<int, const char*> kStopSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The keyboard received the whole image and installed it with its restart, which it finishes after the
// program has ended.
inline void ExpectSampleReceived(const std::string& record) {
    EXPECT_TRUE(
        Contains(record, "mode normal, version 1.0.0.6, 16 blocks received, installed, transfer installed, "))
        << record;
    EXPECT_TRUE(Contains(record, ", no violations\n")) << record;
}

// `flashwell` started as a user's terminal starts it, on the simulated MIDI driver with the keyboard that the
// setting describes expecting the sample image, with the options (separated by blanks); standard error goes
// where the test says. Another build of the program may stand in for it.
inline pid_t StartFlashwell(const std::string& keyboard, const std::string& options, int errorDescriptor,
                            const char* program = FLASHWELL_PROGRAM) {
    // Made before the fork: the child of a threaded process only calls what is safe there. The keyboard takes
    // a transfer as stopped only after a minute without a chunk between blocks, not after half a second: a
    // busy machine pauses the program longer than that.
    const std::string setting =
        "FLASHWELL_SIM_KEYBOARD=" + keyboard + ",expect=" + FLASHWELL_SAMPLE_IMAGE + ",quietTime=60000";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char*>("FLASHWELL_MIDI=simulated"));
    environment.push_back(const_cast<char*>(setting.c_str()));
    environment.push_back(nullptr);
    std::vector<std::string> words;
    for (std::size_t start = 0; start < options.size();) {
        const std::size_t end = std::min(options.find(' ', start), options.size());
        if (end > start)
            words.push_back(options.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> arguments{const_cast<char*>(program)};
    for (std::string& option : words)
        arguments.push_back(option.data());
    arguments.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // A test run in the background of a shell without job control ignores SIGINT and SIGQUIT, and the
        // program keeps a signal ignored at its start: a terminal starts it with every stop signal as the
        // system sets it.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (const auto& [signal, name] : kStopSignals)
            ::sigaction(signal, &standard, nullptr);
        ::dup2(errorDescriptor, 2);
        ::execve(program, arguments.data(), environment.data());
        ::_exit(127);
    }
    return child;
}

// Whether the signal was sent to the process and waits to be taken (its pending sets in /proc).
inline bool SignalPending(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0)
            continue;
        if (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1)
            return true;
    }
    return false;
}

// The exit code of an ended child, or 128 and the signal that ended it.
inline int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace TestSupport
