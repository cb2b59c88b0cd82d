#include "OVFramework/Threads/Thread.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "OVFramework/Threads/WaitResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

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

TEST(MillisecondClockTest, ReadingsAdvanceByTheirUnsignedDifference) {
    const uint32_t first = GetMillisecondClock();
    const uint32_t second = GetMillisecondClock();
    EXPECT_LT(static_cast<uint32_t>(second - first), 1000u);
}

} // namespace
} // namespace OV
