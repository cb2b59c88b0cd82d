#include "FirmwareUpdater/Engine/StopSignals.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SignalThisProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// No thread of the watch takes a signal itself, where a handler could be deferred until the thread's next
// call of the system (as ThreadSanitizer defers it), perhaps the end of a long wait: the thread that made
// the watch, the watcher's and any started meanwhile block them, and the watcher reads them.
TEST(StopSignalsTest, NoThreadOfTheWatchTakesAStopSignal) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGTERM, &standard, &previous), 0);
    std::atomic<pid_t> watcher{0};
    {
        const StopSignals watch([&watcher](int) { watcher = ::gettid(); });
        std::thread([&] {
            for (const int signal : StopSignals::kSignals)
                EXPECT_TRUE(ThreadBlocks(::gettid(), signal)) << "a thread started meanwhile";
        }).join();
        TestSupport::SignalThisProcess(SIGTERM);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher.load() != 0; }));
        for (const int signal : StopSignals::kSignals) {
            EXPECT_TRUE(ThreadBlocks(watcher, signal)) << StopSignals::Name(signal);
            EXPECT_TRUE(ThreadBlocks(::gettid(), signal)) << StopSignals::Name(signal);
        }
    }
    EXPECT_FALSE(ThreadBlocks(::gettid(), SIGTERM)) << "the mask of the thread that made the watch stayed";
    ::sigaction(SIGTERM, &previous, nullptr);
}

std::atomic<int> ownHandlerCalls{0};

// In a child process: each signal raised after the last watch ended, which decided nothing, as the system,
// the caller and a handler of its own had set it before; SIGTERM, at its default, comes last. Ends with 1
// when the process lived through them all.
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
    ::sigaction(SIGINT, &ignore, nullptr);
    ::sigaction(SIGHUP, &own, nullptr);
    {
        const StopSignals watch([](int) {});
    }
    for (const int signal : {SIGINT, SIGHUP})
        std::raise(signal);
    if (ownHandlerCalls.load() != 1)
        std::_Exit(2);
    std::raise(SIGTERM);
    std::_Exit(1);
}

// Once the last watch ended and the run's end was not decided, each signal does what it did before: one at
// its default ends the process, as a developer's Ctrl-C in a test program must; an ignored one stays
// ignored, and a handler of the program's own comes back.
TEST(StopSignalsTest, AfterTheLastWatchThatDecidedNothingEachSignalIsAsBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RaiseEachAfterTheLastWatch(), testing::KilledBySignal(SIGTERM), "");
}

// Each signal goes to the stage that runs when the watcher hands it on: the first one before any stage is
// kept for the first stage, and one that the early work holds up on the watcher's thread until a stage runs
// goes to that stage, not to a later one.
TEST(StopSignalsTest, EachSignalGoesToTheStageThatRunsWhenItIsHandedOn) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    struct sigaction previous[2]{};
    ASSERT_EQ(::sigaction(SIGTERM, &standard, &previous[0]), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &standard, &previous[1]), 0);
    std::mutex lock;
    std::vector<std::string> taken;
    const auto note = [&](const std::string& what) {
        const std::lock_guard hold(lock);
        taken.push_back(what);
    };
    const auto count = [&] {
        const std::lock_guard hold(lock);
        return taken.size();
    };
    std::atomic<bool> holdUp{true};
    {
        StopSignals stops([&](int signal) {
            note(std::string("early ") + StopSignals::Name(signal));
            if (signal == SIGHUP)
                TestSupport::WaitUntil([&] { return !holdUp.load(); });
        });
        TestSupport::SignalThisProcess(SIGTERM);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return count() == 1; }));
        stops.SetStage([&](int signal) { note(std::string("first ") + StopSignals::Name(signal)); });
        stops.SetStage([&](int signal) { note(std::string("second ") + StopSignals::Name(signal)); });
        TestSupport::SignalThisProcess(SIGTERM);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return count() == 3; }));
    }
    {
        StopSignals stops([&](int signal) {
            note(std::string("early ") + StopSignals::Name(signal));
            TestSupport::WaitUntil([&] { return !holdUp.load(); });
        });
        TestSupport::SignalThisProcess(SIGHUP);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return count() == 4; }));
        stops.SetStage([&](int signal) { note(std::string("late ") + StopSignals::Name(signal)); });
        holdUp = false;
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return count() == 5; }));
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"early SIGTERM", "first SIGTERM", "second SIGTERM",
                                               "early SIGHUP", "late SIGHUP"}));
    ::sigaction(SIGTERM, &previous[0], nullptr);
    ::sigaction(SIGHUP, &previous[1], nullptr);
}

// In a child process: the run's end is decided with exit code 7, then two signals come, while the watch runs
// or after it ended. The first goes to the stage as any; the second ends the process with 7.
void RaiseTwiceAfterTheDecision(bool watchEnded) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &standard, nullptr);
    ::sigaction(SIGINT, &standard, nullptr);
    std::atomic<int> staged{0};
    {
        StopSignals stops(nullptr);
        stops.SetStage([&staged](int signal) { staged = signal; });
        stops.Decide(7);
        stops.Decide(8);
        if (!watchEnded) {
            TestSupport::SignalThisProcess(SIGTERM);
            if (!TestSupport::WaitUntil([&] { return staged.load() == SIGTERM; }))
                std::_Exit(3);
            TestSupport::SignalThisProcess(SIGINT);
            TestSupport::WaitUntil([] { return false; });
            std::_Exit(4);
        }
    }
    std::raise(SIGTERM);
    std::raise(SIGINT);
    std::_Exit(5);
}

TEST(StopSignalsTest, OnceTheEndIsDecidedASecondSignalEndsTheProcessWithItsExitCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool watchEnded : {false, true}) {
        SCOPED_TRACE(watchEnded ? "after the watch" : "while watched");
        EXPECT_EXIT(RaiseTwiceAfterTheDecision(watchEnded), testing::ExitedWithCode(7), "");
    }
}

} // namespace
