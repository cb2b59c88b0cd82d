#include "OVFramework/Threads/ThreadPool.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "tests/OVFramework/Threads/Tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace OV {
namespace {

using Testing::FunctionTask;
using Testing::HoldingTask;
using Testing::RunLog;
using Names = std::vector<std::string>;

// Queues a task that ends the waiting of the test, and waits for it: every job queued before with the
// same or a higher priority has run by then when the pool has one worker.
void Drain(LThreadPool& pool, int32_t priority = -1000) {
    std::latch drained(1);
    pool.QueueWork(FunctionTask::Create([&drained] {
                       drained.count_down();
                       return S_OK;
                   }),
                   nullptr, priority);
    drained.wait();
}

// A pool of one worker whose worker is held by a running job.
class BusyPoolTest : public testing::Test {
protected:
    void SetUp() override {
        pool->QueueWork(holding, nullptr, 0);
        holding->started.wait();
    }
    void TearDown() override {
        if (!holding->release.try_wait())
            holding->release.count_down();
        pool->Stop();
    }

    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    RCPtr<HoldingTask> holding{new HoldingTask};
    RunLog log;
};

TEST(ThreadPoolTest, IdleWorkerRunsAJobAtOnce) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    RCPtr<HoldingTask> holding(new HoldingTask);
    pool->QueueWork(holding, nullptr, 0);
    holding->started.wait();
    holding->release.count_down();
    pool->Stop();
}

TEST(ThreadPoolTest, JobWithoutATaskIsHarmless) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    pool->QueueWork(RCPtr<LThreadWorker>::Null(), nullptr, 0);
    Drain(*pool); // the pool still runs the next job
    pool->Stop();
}

// A task that cannot tell its name.
class NamelessTask : public LThreadWorker {
public:
    WString ToString() const override { throw std::runtime_error("no name"); }
    OVRESULT DoWork(RCPtr<LRefCountedObject>&) override { return S_OK; }
};

TEST_F(BusyPoolTest, ATaskThatCannotTellItsNameStillRunsAndTheQueueGoesOn) {
    pool->QueueWork(RCPtr<LThreadWorker>(new NamelessTask), nullptr, 0);
    pool->QueueWork(log.Task("after"), nullptr, 0);
    holding->release.count_down();
    Drain(*pool);
    EXPECT_EQ(log.Names(), Names{"after"});
}

TEST_F(BusyPoolTest, WaitingJobsRunHighestPriorityFirstThenInArrivalOrder) {
    pool->QueueWork(log.Task("A"), nullptr, 0);
    pool->QueueWork(log.Task("B"), nullptr, 1);
    pool->QueueWork(log.Task("C"), nullptr, 0);
    holding->release.count_down();
    Drain(*pool);
    EXPECT_EQ(log.Names(), (Names{"B", "A", "C"}));
}

// The new job arrives while the one worker finishes and the queue still holds a job: whenever it comes,
// it runs after the job that waited.
TEST(ThreadPoolTest, NewJobNeverOvertakesAWaitingOneWithOneWorker) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    for (int round = 0; round < 20; ++round) {
        RCPtr<HoldingTask> holding(new HoldingTask);
        pool->QueueWork(holding, nullptr, 0);
        holding->started.wait();
        RunLog log;
        pool->QueueWork(log.Task("waiting"), nullptr, 0);
        holding->release.count_down();
        pool->QueueWork(log.Task("new"), nullptr, 0);
        Drain(*pool);
        EXPECT_EQ(log.Names(), (Names{"waiting", "new"}));
    }
}

TEST(ThreadPoolTest, SecondJobGoesToTheSecondWorkerWhileTheFirstIsBusy) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(2, 2);
    RCPtr<HoldingTask> first(new HoldingTask);
    RCPtr<HoldingTask> second(new HoldingTask);
    pool->QueueWork(first, nullptr, 0);
    first->started.wait();
    pool->QueueWork(second, nullptr, 0);
    second->started.wait(); // both run at once
    first->release.count_down();
    second->release.count_down();
    pool->Stop();
}

TEST(ThreadPoolTest, StoppedPoolDropsNewJobs) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    pool->Stop();
    RunLog log;
    RCPtr<LThreadWorker> task = log.Task("dropped");
    pool->QueueWork(task, nullptr, 0);
    EXPECT_EQ(task->GetReferenceCount(), 1); // neither running nor queued
    pool = nullptr;
    EXPECT_TRUE(log.Names().empty());
}

TEST_F(BusyPoolTest, StopDropsWaitingJobsAndReturnsAfterTheRunningOne) {
    RCPtr<LThreadWorker> waiting = log.Task("waiting");
    pool->QueueWork(waiting, nullptr, 0);
    std::thread stopper([&] {
        pool->Stop();
        EXPECT_TRUE(holding->finished);
    });
    while (waiting->GetReferenceCount() != 1) // until Stop has dropped the waiting job
        std::this_thread::yield();
    holding->release.count_down();
    stopper.join();
    EXPECT_TRUE(log.Names().empty());
}

TEST_F(BusyPoolTest, JobsReleaseTheirTaskAndParams) {
    RCPtr<LThreadWorker> task = log.Task("queued");
    RCPtr<LRefCountedObject> params(new LRefCountedObject);
    pool->QueueWork(task, params, 0);
    EXPECT_EQ(params->GetReferenceCount(), 2); // held by the waiting job
    holding->release.count_down();
    Drain(*pool);
    EXPECT_EQ(task->GetReferenceCount(), 1);
    EXPECT_EQ(params->GetReferenceCount(), 1);
}

// The job holds the last reference to the pool: the pool is destroyed on its own worker thread, which
// must not wait for itself.
TEST(ThreadPoolTest, PoolReleasedLastByItsOwnJobDoesNotWaitForItself) {
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    std::latch release(1);
    std::latch gone(1);
    class PoolHolder : public LRefCountedObject {
    public:
        PoolHolder(RCPtr<LThreadPool> pool, std::latch& gone) : m_pool(std::move(pool)), m_gone(gone) {}
        ~PoolHolder() override {
            m_pool = nullptr;
            m_gone.count_down();
        }

    private:
        RCPtr<LThreadPool> m_pool;
        std::latch& m_gone;
    };
    const uint32_t start = GetMillisecondClock();
    pool->QueueWork(FunctionTask::Create([&release] {
                        release.wait();
                        return S_OK;
                    }),
                    RCPtr<LRefCountedObject>(new PoolHolder(pool, gone)), 0);
    pool = nullptr;
    release.count_down();
    gone.wait();
    EXPECT_LT(GetMillisecondClock() - start, ThreadStopWaitMilliseconds);
}

// Three threads queue jobs at once: every job runs exactly once, and each thread's jobs run in the
// order it queued them.
TEST(ThreadPoolTest, JobsFromSeveralThreadsRunOnceEachInTheirOrder) {
    constexpr int Producers = 3;
    constexpr int JobsEach = 300;
    RCPtr<LThreadPool> pool = LThreadPool::Create(1, 2);
    std::mutex lock;
    std::map<int, std::vector<int>> ran; // producer -> job numbers in the order they ran
    std::vector<std::thread> producers;
    for (int producer = 0; producer < Producers; ++producer) {
        producers.emplace_back([&, producer] {
            for (int job = 0; job < JobsEach; ++job) {
                pool->QueueWork(FunctionTask::Create([&, producer, job] {
                                    std::lock_guard guard(lock);
                                    ran[producer].push_back(job);
                                    return S_OK;
                                }),
                                nullptr, 0);
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    Drain(*pool);
    pool->Stop();
    std::vector<int> expected(JobsEach);
    std::iota(expected.begin(), expected.end(), 0);
    for (int producer = 0; producer < Producers; ++producer)
        EXPECT_EQ(ran[producer], expected) << "producer " << producer;
}

} // namespace
} // namespace OV
