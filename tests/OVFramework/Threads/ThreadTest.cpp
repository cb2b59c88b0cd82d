#include "OVFramework/Threads/Thread.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "OVFramework/Threads/WaitResult.h"
#include "tests/Support/SanitizerReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace OV {
namespace {

TEST(ThreadTest, ProcedureStartsOnlyWhenResumed) {
    std::atomic<bool> ran = false;
    Thread thread([&ran] {
        ran = true;
        return 0u;
    });
    ASSERT_TRUE(thread.IsCreated());
    EXPECT_FALSE(thread.Wait(1));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(thread.Resume());
    EXPECT_TRUE(thread.Wait(WaitForever));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(thread.HasEnded());
}

TEST(ThreadTest, HasEndedOnlyAfterTheProcedureReturned) {
    std::latch release(1);
    Thread thread([&release] {
        release.wait();
        return 0u;
    });
    thread.Resume();
    EXPECT_FALSE(thread.HasEnded());
    release.count_down();
    thread.Wait(WaitForever);
    EXPECT_TRUE(thread.HasEnded());
}

TEST(ThreadTest, NormalPriorityAndBoostAreAccepted) {
    Thread thread([] { return 0u; });
    EXPECT_TRUE(thread.SetPriority(0));
    EXPECT_TRUE(thread.SetPriorityBoost(false));
    thread.Resume();
    thread.Wait(WaitForever);
    EXPECT_FALSE(thread.SetPriority(0)); // an ended thread has no priority
}

// The nice value a thread runs at after SetPriority(priority).
int NiceAfter(int32_t priority) {
    std::latch set(1);
    std::atomic<int> nice = -100;
    Thread thread([&] {
        set.wait();
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return 0u;
    });
    thread.Resume();
    const bool accepted = thread.SetPriority(priority);
    set.count_down();
    thread.Wait(WaitForever);
    return accepted ? nice.load() : -100;
}

// A lowered thread could not be raised again without a privilege, so lower priorities run at normal, and
// normal is the process's own nice value.
TEST(ThreadTest, PrioritiesBelowNormalLeaveTheThreadAtNormal) {
    const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    EXPECT_EQ(NiceAfter(-2), processNice);
    EXPECT_EQ(NiceAfter(0), processNice);
}

// A program started under `nice` (as an ordinary user or as root) keeps its workers at its own level.
TEST(ThreadTest, NormalPriorityUnderNiceIsTheProcessLevel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
            if (base >= 19 || nice(19 - base) == -1)
                std::_Exit(2);
            std::_Exit(NiceAfter(0) == 19 && NiceAfter(-1) == 19 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ThreadTest, ThreadDoesNotWaitForItself) {
    std::latch made(1);
    bool answer = true;
    Thread* self = nullptr;
    Thread thread([&] {
        made.wait();
        answer = self->Wait(WaitForever);
        return 0u;
    });
    self = &thread;
    made.count_down();
    thread.Resume();
    thread.Wait(WaitForever);
    EXPECT_FALSE(answer);
}

TEST(ThreadTest, DestroyingTheObjectLeavesTheThreadRunning) {
    std::latch release(1);
    std::latch finished(1);
    {
        Thread thread([&] {
            release.wait();
            finished.count_down();
            return 0u;
        });
        thread.Resume();
    }
    release.count_down();
    finished.wait();
}

// A procedure that raises ends its thread like one that returns, with a line saying what it raised, instead
// of ending the program.
TEST(ThreadTest, ProcedureThatRaisesEndsItsThreadWithADebugLine) {
    testing::internal::CaptureStderr();
    Thread thread([]() -> uint32_t { throw std::runtime_error("out of blocks"); });
    thread.Resume();
    EXPECT_TRUE(thread.Wait(WaitForever));
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_THAT(TestSupport::CapturedStandardError(), testing::HasSubstr("out of blocks\n"));
}

TEST(MillisecondClockTest, CountsMillisecondsAndWrapsAt32Bits) {
    struct Case {
        int64_t seconds, nanoseconds;
        uint32_t clock;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 999999999, 1999},
        {4294967, 295000000, 4294967295u}, // the last count before the wrap
        {4294967, 296000000, 0},
        {4294967, 297999999, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToMillisecondClock(c.seconds, c.nanoseconds), c.clock)
            << c.seconds << " s " << c.nanoseconds;
    // Readings across the wrap still differ by the time between them.
    EXPECT_EQ(static_cast<uint32_t>(ToMillisecondClock(4294967, 300000000) -
                                    ToMillisecondClock(4294967, 290000000)),
              10u);
}

} // namespace
} // namespace OV
