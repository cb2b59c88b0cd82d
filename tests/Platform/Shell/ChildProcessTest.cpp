#include "Platform/Shell/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Platform::Shell {
namespace {

// The bit of a signal in the masks of /proc/<pid>/status.
uint64_t Bit(int signal) {
    return uint64_t{1} << (signal - 1);
}

// The hexadecimal mask on the line that starts with the key; all bits when it is missing.
uint64_t Mask(const std::string& status, const std::string& key) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key))
            return std::stoull(line.substr(key.size()), nullptr, 16);
    }
    return ~uint64_t{0};
}

// The child reports on itself through /proc/self: ls lists its open descriptors, cat shows its signal masks.
// Neither touches its signals, where a shell would clear the blocked ones.
class ChildProcessTest : public testing::Test {
protected:
    // What the program writes to standard output when started while this one ignores SIGPIPE and blocks
    // SIGTERM.
    std::string Run(const std::vector<std::string>& arguments) {
        const std::string output = m_folder / "output";
        const int outputDescriptor = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous {};
        sigaction(SIGPIPE, &ignore, &previous);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &blocked, &before);
        int error = 0;
        const std::optional<pid_t> child = StartDetachedProgram(arguments, -1, outputDescriptor, error);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        sigaction(SIGPIPE, &previous, nullptr);
        close(outputDescriptor);
        EXPECT_TRUE(child) << error;
        if (!child)
            return {};
        EXPECT_EQ(WaitForProgram(*child), 0);
        return TestSupport::ReadFileText(output);
    }

    TestSupport::TemporaryFolder m_folder;
};

TEST_F(ChildProcessTest, AChildHoldsNoneOfTheProgramsFiles) {
    // Opened as a library would, without close-on-exec.
    const int held = open((m_folder / "held").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(held, 3);
    const std::string fds = Run({"ls", "-l", "/proc/self/fd/"});
    close(held);
    ASSERT_NE(fds, "");
    EXPECT_EQ(fds.find(m_folder / "held"), std::string::npos) << fds;
}

TEST_F(ChildProcessTest, AChildStartsWithNoSignalBlockedAndTheProgramsSignalsAtTheirDefaults) {
    const std::string status = Run({"cat", "/proc/self/status"});
    EXPECT_EQ(Mask(status, "SigBlk:"), 0u) << status;
    EXPECT_EQ(Mask(status, "SigIgn:") & (Bit(SIGPIPE) | Bit(SIGTERM) | Bit(SIGINT)), 0u) << status;
}

TEST_F(ChildProcessTest, NoProgramNameOrNoSuchProgramIsAnError) {
    int error = 0;
    EXPECT_FALSE(StartDetachedProgram({}, -1, -1, error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(StartDetachedProgram({"no-such-program-here"}, -1, -1, error));
    EXPECT_EQ(error, ENOENT);
}

} // namespace
} // namespace Platform::Shell
