#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/ThreadPool.h"
#include "tests/OVFramework/Threads/Tasks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace OV {
namespace {

// In a child process whose user may start only `extra` more threads, runs the check and exits with its
// answer. The user's threads are filled up to the limit with idle threads, then `extra` of them end, so
// exactly that many can be made whatever else runs under the user. Each test runs as a user of its own, so
// that tests running at the same time do not share the limit.
void WithThreadsLimitedTo(uid_t user, int extra, bool (*check)()) {
    if (getuid() == 0 && setuid(user) != 0)
        std::_Exit(2);
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0)
        std::_Exit(2);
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
    std::_Exit(answer ? 0 : 1);
}

class ThreadCreationFailureTest : public testing::Test {
protected:
    void SetUp() override {
        // Without root the test cannot become a user of its own: the limit would count every thread of
        // the user, which other programs change at any moment.
        if (getuid() != 0)
            GTEST_SKIP() << "needs root, to run as a user of its own whose thread limit it controls";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(ThreadCreationFailureTest, ThreaderWithoutAThreadRefusesEveryTrigger) {
    EXPECT_EXIT(WithThreadsLimitedTo(61001, 0,
                                     [] {
                                         RetriggerableThreader threader;
                                         const RCPtr<LEvent> done = LEvent::Create(true);
                                         const RCPtr<LThreadWorker> task =
                                             Testing::FunctionTask::Create([] { return S_OK; });
                                         return threader.Trigger(task, nullptr, done, 0) == E_FAIL &&
                                                threader.Trigger(task, nullptr, done, 0) == E_FAIL &&
                                                !threader.IsBusy();
                                     }),
                testing::ExitedWithCode(0), "");
}

TEST_F(ThreadCreationFailureTest, PoolWithoutThreadsDropsJobsInsteadOfHanging) {
    EXPECT_EXIT(WithThreadsLimitedTo(
                    61002, 0,
                    [] {
                        RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
                        const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
                        pool->QueueWork(task, nullptr, 0);
                        pool->QueueWork(task, nullptr, 0); // would wait for a dispatcher run that never ends
                        return task->GetReferenceCount() == 1;
                    }),
                testing::ExitedWithCode(0), "");
}

// One of the pool's threads is made, another is not: jobs must not wait for a run that never comes.
TEST_F(ThreadCreationFailureTest, PoolMissingOneOfItsThreadsDropsJobs) {
    EXPECT_EXIT(WithThreadsLimitedTo(
                    61003, 1,
                    [] {
                        RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
                        const RCPtr<LThreadWorker> task = Testing::FunctionTask::Create([] { return S_OK; });
                        for (int i = 0; i < 3; ++i)
                            pool->QueueWork(task, nullptr, 0);
                        const bool nothingKept = task->GetReferenceCount() == 1;
                        pool->Stop(); // returns at once: no run is waiting for a worker that does not exist
                        return nothingKept;
                    }),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace OV
