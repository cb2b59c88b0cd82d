#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/ThreadPool.h"
#include "tests/OVFramework/Threads/Tasks.h"
#include "tests/Support/Deadline/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace OV {
namespace {

// Answers the check's answer, made while this process's user may start only `extra` more threads. The
// user's threads are filled up to the limit with idle threads, then `extra` of them end, so exactly that many
// can be made whatever else runs under the user.
bool WithThreadsLimitedTo(int extra, bool (*check)()) {
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0)
        return false;
    struct Filler {
        std::latch release{1};
        std::thread thread;
        void End() {
            release.count_down();
            thread.join();
        }
    };
    std::vector<std::unique_ptr<Filler>> fillers;
    for (;;) {
        auto filler = std::make_unique<Filler>();
        try {
            filler->thread = std::thread([&release = filler->release] { release.wait(); });
        } catch (const std::system_error&) {
            break;
        }
        fillers.push_back(std::move(filler));
    }
    for (int i = 0; i < extra && !fillers.empty(); ++i) {
        fillers.back()->End();
        fillers.pop_back();
    }
    const bool answer = check();
    for (auto& filler : fillers)
        filler->End();
    return answer;
}

// Each test runs again as a user of its own (TestSupport::RanAgainAsUser), so that tests running at the same
// time do not share the limit.
class ThreadCreationFailureTest : public testing::Test {
protected:
    void SetUp() override {
        // Without root the test cannot become a user of its own: the limit would count every thread of
        // the user, which other programs change at any moment.
        if (getuid() != 0 && !TestSupport::IsRunAgainAsUser())
            GTEST_SKIP() << "needs root, to run as a user of its own whose thread limit it controls";
    }
};

TEST_F(ThreadCreationFailureTest, ThreaderWithoutAThreadRefusesEveryTrigger) {
    if (TestSupport::RanAgainAsUser(61001))
        return;
    EXPECT_TRUE(WithThreadsLimitedTo(0, [] {
        RetriggerableThreader threader;
        const RCPtr<LEvent> done = LEvent::Create(true);
        const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
        return threader.Trigger(task, nullptr, done, 0) == E_FAIL &&
               threader.Trigger(task, nullptr, done, 0) == E_FAIL && !threader.IsBusy();
    }));
}

TEST_F(ThreadCreationFailureTest, PoolWithoutThreadsDropsJobsInsteadOfHanging) {
    if (TestSupport::RanAgainAsUser(61002))
        return;
    EXPECT_TRUE(WithThreadsLimitedTo(0, [] {
        RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
        const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
        pool->QueueWork(task, nullptr, 0);
        pool->QueueWork(task, nullptr, 0); // would wait for a dispatcher run that never ends
        return task->GetReferenceCount() == 1;
    }));
}

// One of the pool's threads is made, another is not: jobs must not wait for a run that never comes.
TEST_F(ThreadCreationFailureTest, PoolMissingOneOfItsThreadsDropsJobs) {
    if (TestSupport::RanAgainAsUser(61003))
        return;
    EXPECT_TRUE(WithThreadsLimitedTo(1, [] {
        RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
        const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
        for (int i = 0; i < 3; ++i)
            pool->QueueWork(task, nullptr, 0);
        const bool nothingKept = task->GetReferenceCount() == 1;
        pool->Stop(); // returns at once: no run is waiting for a worker that does not exist
        return nothingKept;
    }));
}

} // namespace
} // namespace OV
