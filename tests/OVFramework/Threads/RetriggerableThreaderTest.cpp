/*
 * Each test hands a threader a task with an optional parameter object and done event, then waits
 * on that event or on a latch inside the task before it looks at the outcome. The done event is
 * the turning point: once it is signalled, the threader must be idle, hold no references and take
 * another trigger. The tests also follow the ways a threader can end: by Stop, or by destruction
 * while idle, during a task, or from within its own task.
 */
#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "tests/OVFramework/Threads/Tasks.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <stdexcept>
#include <thread>

namespace OV {
namespace {

using Testing::FunctionTask;
using Testing::HoldingTask;

class Parameter : public LRefCountedObject {};

// Notes the parameter object it was given.
class ParamsReader : public LThreadWorker {
public:
    OVRESULT DoWork(RCPtr<LRefCountedObject>& params) override {
        seen = params.Get();
        return S_OK;
    }
    // Written on the threader's thread and read by the test only after the done event, which
    // orders the two accesses. A plain pointer, so that it adds nothing to the reference count
    // under test.
    const LRefCountedObject* seen = nullptr;
};

TEST(RetriggerableThreaderTest, RunsTheTaskWithItsParamsAndReleasesBoth) {
    RetriggerableThreader threader(u"worker");
    RCPtr<LRefCountedObject> params(new Parameter);
    RCPtr<ParamsReader> reader(new ParamsReader);
    RCPtr<LEvent> done = LEvent::Create(true);
    ASSERT_EQ(threader.Trigger(reader, params, done, 0), S_OK);
    ASSERT_EQ(done->Wait(WaitForever), WaitSignalled);
    EXPECT_EQ(reader->seen, params.Get());
    // A count of 1 leaves only the test's own pointer. The threader therefore has to drop its
    // references before it signals the event; dropping them afterwards would make this check a
    // race.
    EXPECT_EQ(params->GetReferenceCount(), 1);
    EXPECT_EQ(reader->GetReferenceCount(), 1);
    EXPECT_FALSE(threader.IsBusy());
    EXPECT_TRUE(threader.ToString() == u"worker");
}

TEST(RetriggerableThreaderTest, RefusesATriggerWhileBusyAndTakesOneAfterTheDoneEvent) {
    RetriggerableThreader threader;
    RCPtr<HoldingTask> holding(new HoldingTask);
    RCPtr<LEvent> done = LEvent::Create(true);
    ASSERT_EQ(threader.Trigger(holding, nullptr, done, 0), S_OK);
    // From here until the release the task is certain to be running, so the busy answer and the
    // refusal below do not depend on timing.
    holding->started.wait();
    EXPECT_TRUE(threader.IsBusy());
    Testing::RunLog log;
    // The refusal must also discard the task: had it been kept for later, "refused" would show up
    // in the log at the end.
    EXPECT_EQ(threader.Trigger(log.Task("refused"), nullptr, LEvent::Create(true), 0), E_FAIL);
    holding->release.count_down();
    ASSERT_EQ(done->Wait(WaitForever), WaitSignalled);
    EXPECT_EQ(threader.Trigger(log.Task("taken"), nullptr, done, 0), S_OK);
    done->Wait(WaitForever);
    EXPECT_EQ(log.Names(), std::vector<std::string>{"taken"});
}

struct FailingTaskCase {
    const char* name;
    std::function<OVRESULT()> work;
};

// Shown by its name in test listings, not as the bytes of the record.
void PrintTo(const FailingTaskCase& value, std::ostream* out) {
    *out << value.name;
}

class FailingTaskTest : public testing::TestWithParam<FailingTaskCase> {};

TEST_P(FailingTaskTest, ThreaderIsIdleAndSignalledAfterAFailedTask) {
    RetriggerableThreader threader;
    RCPtr<LEvent> done = LEvent::Create(true);
    // S_OK says only that the task was taken on; its own failure does not reach the caller of
    // Trigger.
    ASSERT_EQ(threader.Trigger(FunctionTask::Create(GetParam().work), nullptr, done, 0), S_OK);
    EXPECT_EQ(done->Wait(WaitForever), WaitSignalled);
    EXPECT_FALSE(threader.IsBusy());
    // A second task that also reaches its done event shows that the thread itself outlived the
    // failure.
    EXPECT_EQ(threader.Trigger(FunctionTask::Create([] { return S_OK; }), nullptr, done, 0), S_OK);
    EXPECT_EQ(done->Wait(WaitForever), WaitSignalled);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailingTaskTest,
                         testing::Values(FailingTaskCase{"ReturnsFailure",
                                                         [] {
                                                             return E_FAIL;
                                                         }},
                                         FailingTaskCase{"Raises",
                                                         []() -> OVRESULT {
                                                             // The exception leaves DoWork on the threader's
                                                             // thread, where it would end the program if nothing
                                                             // caught it. A lambda that only throws would deduce
                                                             // void, hence its explicit return type.
                                                             throw std::runtime_error("task");
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetriggerableThreaderTest, TaskWithoutDoneEventRuns) {
    RetriggerableThreader threader;
    std::latch ran(1);
    ASSERT_EQ(threader.Trigger(FunctionTask::Create([&ran] {
                                   ran.count_down();
                                   return S_OK;
                               }),
                               nullptr, nullptr, 0),
              S_OK);
    // With no done event, the latch is the test's only sign that the task ran.
    ran.wait();
}

TEST(RetriggerableThreaderTest, DestroyingAnIdleThreaderDoesNotWaitForTheTimeOut) {
    const uint32_t start = GetMillisecondClock();
    { RetriggerableThreader threader; }
    // The unsigned difference stays right even if the clock wraps between the two readings.
    EXPECT_LT(GetMillisecondClock() - start, ThreadStopWaitMilliseconds);
}

TEST(RetriggerableThreaderTest, DestroyingWaitsForTheRunningTaskAndSignalsItsDoneEvent) {
    auto threader = std::make_unique<RetriggerableThreader>();
    RCPtr<HoldingTask> holding(new HoldingTask);
    RCPtr<LEvent> done = LEvent::Create(true);
    ASSERT_EQ(threader->Trigger(holding, nullptr, done, 0), S_OK);
    holding->started.wait();
    // Destruction blocks until the task ends, so it needs a thread of its own while this one
    // releases the task. The release may come before or after the destructor starts; both orders
    // must pass.
    std::thread destroyer([&threader] { threader.reset(); });
    holding->release.count_down();
    destroyer.join();
    // Asked without waiting: once the destructor has returned, the event must already be set.
    EXPECT_TRUE(done->IsSet());
}

TEST(RetriggerableThreaderTest, StoppedThreaderRefusesTriggers) {
    RetriggerableThreader threader;
    threader.Stop();
    EXPECT_EQ(threader.Trigger(FunctionTask::Create([] { return S_OK; }), nullptr, LEvent::Create(true), 0),
              E_FAIL);
}

// The task deletes the threader that runs it: the destructor must not wait for its own thread, and the
// thread goes on with state that the threader no longer owns.
TEST(RetriggerableThreaderTest, ThreaderDestroyedByItsOwnTaskLeavesTheThreadSound) {
    auto threader = std::make_unique<RetriggerableThreader>();
    RCPtr<LEvent> done = LEvent::Create(true);
    RetriggerableThreader* running = threader.get();
    ASSERT_EQ(running->Trigger(FunctionTask::Create([&threader] {
                                   // The destructor runs inside DoWork, so the done event has to
                                   // be signalled after the threader is gone.
                                   threader.reset();
                                   return S_OK;
                               }),
                               nullptr, done, 0),
              S_OK);
    EXPECT_EQ(done->Wait(WaitForever), WaitSignalled);
    EXPECT_EQ(threader, nullptr);
}

} // namespace
} // namespace OV
