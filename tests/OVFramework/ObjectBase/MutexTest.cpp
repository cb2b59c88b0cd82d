#include "OVFramework/ObjectBase/MutexLock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace OV {
namespace {

// Locks the mutex on another thread; returns only once that thread has held and left it.
void LockOnAnotherThread(Mutex& mutex) {
    std::thread([&mutex] { MutexLock lock(&mutex); }).join();
}

TEST(MutexTest, HolderLocksAgainAndOthersGetItAfterTheLastUnlock) {
    Mutex mutex;
    {
        MutexLock outer(&mutex);
        MutexLock inner(&mutex);
    }
    LockOnAnotherThread(mutex);
}

TEST(MutexTest, GuardUnlocksWhenAnExceptionLeavesItsScope) {
    Mutex mutex;
    EXPECT_THROW(
        {
            MutexLock lock(&mutex);
            throw std::runtime_error("leaving");
        },
        std::runtime_error);
    LockOnAnotherThread(mutex);
}

TEST(MutexTest, GuardOfNoMutexDoesNothing) {
    MutexLock lock(nullptr);
}

TEST(MutexTest, HoldersTakeTurns) {
    Mutex mutex;
    int counter = 0; // guarded by the mutex only
    auto add = [&] {
        for (int i = 0; i < 1000; ++i) {
            MutexLock lock(&mutex);
            ++counter;
        }
    };
    std::thread other(add);
    add();
    other.join();
    EXPECT_EQ(counter, 2000);
}

} // namespace
} // namespace OV
