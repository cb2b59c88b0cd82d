#include "FirmwareUpdater/Engine/StopSignals.h"
#include "tests/Support/Deadline/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Whether the thread of the process blocks the signal (its mask in /proc).
bool ThreadBlocks(pid_t thread, int signal) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// A signal that the kernel gives the watcher's thread would be lost where the handler is deferred until the
// thread's read returns (as ThreadSanitizer defers it): the read waits for the byte that handler writes.
TEST(StopSignalsTest, TheWatchersThreadNeverTakesAStopSignal) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGTERM, &standard, &previous), 0);
    std::atomic<pid_t> watcher{0};
    {
        const StopSignals watch([&watcher](int) { watcher = ::gettid(); });
        std::raise(SIGTERM);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher.load() != 0; }));
        for (const int signal : StopSignals::kSignals)
            EXPECT_TRUE(ThreadBlocks(watcher, signal)) << StopSignals::Name(signal);
    }
    EXPECT_FALSE(ThreadBlocks(::gettid(), SIGTERM)) << "the mask of the thread that made the watch changed";
    ::sigaction(SIGTERM, &previous, nullptr);
}

std::atomic<int> ownHandlerCalls{0};

// In a child process: each signal raised after the last watch ended, as the system, the caller and a handler
// of its own had set it before. Ends with 0 when the process lived through them and its handler was called.
void RaiseEachAfterTheLastWatch() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction own {};
    own.sa_handler = [](int) {
        ++ownHandlerCalls;
    };
    ::sigaction(SIGTERM, &standard, nullptr);
    ::sigaction(SIGQUIT, &standard, nullptr);
    ::sigaction(SIGINT, &ignore, nullptr);
    ::sigaction(SIGHUP, &own, nullptr);
    {
        const StopSignals watch([](int) {});
    }
    for (const int signal : StopSignals::kSignals)
        std::raise(signal);
    std::_Exit(ownHandlerCalls.load() == 1 ? 0 : 1);
}

// The process is ending once its last watch ended: a signal with the default action would kill it before
// it says how it ended, and is dropped; an ignored one stays ignored and a handler of the program's own comes
// back.
TEST(StopSignalsTest, AfterTheLastWatchADefaultStopSignalIsDroppedAndOthersAreAsBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RaiseEachAfterTheLastWatch(), testing::ExitedWithCode(0), "");
}

} // namespace
