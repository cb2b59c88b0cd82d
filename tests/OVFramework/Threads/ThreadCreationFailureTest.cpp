#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/ThreadPool.h"
#include "tests/OVFramework/Threads/Tasks.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace OV {
namespace {

// In a child process whose user may start no more threads, runs the check and exits with its answer.
void WithoutNewThreads(bool (*check)()) {
    if (getuid() == 0 && setuid(65534) != 0)
        std::_Exit(2);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0)
        std::_Exit(2);
    std::_Exit(check() ? 0 : 1);
}

class ThreadCreationFailureTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ThreadCreationFailureTest, ThreaderWithoutAThreadRefusesEveryTrigger) {
    EXPECT_EXIT(WithoutNewThreads([] {
                    RetriggerableThreader threader;
                    const RCPtr<LEvent> done = LEvent::Create(true);
                    const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
                    return threader.Trigger(task, nullptr, done, 0) == E_FAIL &&
                           threader.Trigger(task, nullptr, done, 0) == E_FAIL && !threader.IsBusy();
                }),
                testing::ExitedWithCode(0), "");
}

TEST_F(ThreadCreationFailureTest, PoolWithoutThreadsDropsJobsInsteadOfHanging) {
    EXPECT_EXIT(WithoutNewThreads([] {
                    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
                    const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
                    pool->QueueWork(task, nullptr, 0);
                    pool->QueueWork(task, nullptr, 0); // would wait for a dispatcher run that never ends
                    return task->GetReferenceCount() == 1;
                }),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace OV
