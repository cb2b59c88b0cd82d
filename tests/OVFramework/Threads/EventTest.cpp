/*
 * Checks the signalling rules of Event, TrafficLight and the reference-counted LEvent. An
 * auto-reset event gives each signal to one successful wait, while a manual-reset event and a
 * TrafficLight stay set until Reset. Parameterized tests cover what both kinds of Event share, and
 * the threaded ones check blocking, waking and ownership. They synchronize through the events
 * themselves, HasWaiters and join, never through sleeps.
 */
#include "OVFramework/Threads/LEvent.h"
#include "OVFramework/Threads/TrafficLight.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <memory>
#include <thread>

namespace OV {
namespace {

struct EventKind {
    const char* name;
    bool autoReset;
};

// Shown by its name in test listings, not as the bytes of the record.
void PrintTo(const EventKind& value, std::ostream* out) {
    *out << value.name;
}

class EventKindTest : public testing::TestWithParam<EventKind> {};

TEST_P(EventKindTest, UnsignalledEventTimesOut) {
    Event event(GetParam().autoReset);
    EXPECT_EQ(event.Wait(0), WaitTimedOut);
    EXPECT_EQ(event.Wait(1), WaitTimedOut);
    EXPECT_FALSE(event.IsSet());
}

TEST_P(EventKindTest, SignalIsConsumedOnlyByAnAutoResetEvent) {
    Event event(GetParam().autoReset);
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.Wait(0), WaitSignalled);
    // IsSet takes part in the sequence: the wait above has already used up an auto-reset signal,
    // while a manual-reset one is still there for this check and for the next wait.
    EXPECT_EQ(event.IsSet(), !GetParam().autoReset);
    EXPECT_EQ(event.Wait(0), GetParam().autoReset ? WaitTimedOut : WaitSignalled);
}

TEST_P(EventKindTest, ResetClearsTheSignal) {
    Event event(GetParam().autoReset);
    event.Set();
    EXPECT_TRUE(event.Reset());
    EXPECT_EQ(event.Wait(0), WaitTimedOut);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventKindTest,
                         testing::Values(EventKind{"AutoReset", true}, EventKind{"ManualReset", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// IsSet acts like a wait with time zero, so asking an auto-reset event takes its signal away from
// any later waiter.
TEST(EventTest, IsSetConsumesTheSignalOfAnAutoResetEvent) {
    Event event(true);
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_FALSE(event.IsSet());
}

TEST(EventTest, TrafficLightStaysSetUntilReset) {
    TrafficLight light;
    light.Set();
    EXPECT_TRUE(light.IsSet());
    EXPECT_TRUE(light.IsSet());
    EXPECT_TRUE(light.IsSet());
    light.Reset();
    EXPECT_FALSE(light.IsSet());
}

TEST(EventTest, HasWaitersWhileAnotherThreadIsBlockedInWait) {
    Event event(true);
    EXPECT_FALSE(event.HasWaiters());
    uint32_t result = WaitFailed;
    std::thread waiter([&] { result = event.Wait(WaitForever); });
    // Set must not come before the other thread is blocked, or HasWaiters would never be seen true
    // and the test would show only a signal left in advance.
    while (!event.HasWaiters())
        std::this_thread::yield();
    event.Set();
    waiter.join();
    // Read only after the join, which makes the other thread's write visible here.
    EXPECT_EQ(result, WaitSignalled);
    EXPECT_FALSE(event.HasWaiters());
}

TEST(EventTest, OneSetReleasesOneWaiterOfAnAutoResetEvent) {
    Event event(true);
    // Manual-reset, so it stays set after the first thread reports and the second thread's report
    // cannot block anything.
    Event released(false);
    std::thread first([&] {
        event.Wait(WaitForever);
        released.Set();
    });
    std::thread second([&] {
        event.Wait(WaitForever);
        released.Set();
    });
    event.Set();
    released.Wait(WaitForever);
    EXPECT_FALSE(event.IsSet()); // the one signal went to one waiter
    // The second signal is sent only after the first was taken. Two calls in a row could merge
    // into one signal and leave a thread waiting for ever.
    event.Set();
    first.join();
    second.join();
}

// The order of the threads and Set does not matter: a thread that reaches Wait late finds the
// light still set and passes.
TEST(EventTest, SetReleasesEveryWaiterOfATrafficLight) {
    TrafficLight light;
    std::thread first([&] { light.Wait(WaitForever); });
    std::thread second([&] { light.Wait(WaitForever); });
    light.Set();
    first.join();
    second.join();
    EXPECT_TRUE(light.IsSet());
}

// Negative times become 0, and large ones are capped at one below WaitForever, so a finite time
// can never turn into an endless wait. 0x100000000 does not fit 32 bits and would become 0 if it
// were merely cut off.
TEST(EventTest, WaitTimeNarrowsToAFiniteTimeOut) {
    using std::chrono::milliseconds;
    const struct {
        milliseconds time;
        uint32_t timeOut;
    } rows[] = {
        {milliseconds(-5), 0},
        {milliseconds(0), 0},
        {milliseconds(2000), 2000},
        {milliseconds(0xFFFFFFFE), 0xFFFFFFFE},
        {milliseconds(0xFFFFFFFF), WaitForever - 1},
        {milliseconds(0x100000000), WaitForever - 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ToWaitMilliseconds(row.time), row.timeOut) << row.time.count();
}

TEST(LEventTest, CreateGivesOneCountedAutoResetEvent) {
    RCPtr<LEvent> event = LEvent::Create(true);
    EXPECT_EQ(event->GetReferenceCount(), 1);
    event->Set();
    EXPECT_TRUE(event->IsSet());
    EXPECT_FALSE(event->IsSet());
}

TEST(LEventTest, EventHandedToAnotherThreadOutlivesItsCreator) {
    RCPtr<LEvent> done = LEvent::Create(true);
    // The thread holds its own counted reference by value, so the event stays alive while Set runs
    // even if the creator has let go.
    std::thread worker([event = done] { event->Set(); });
    EXPECT_EQ(done->Wait(WaitForever), WaitSignalled);
    worker.join();
    // The thread's copy is destroyed before join returns, which leaves the creator's reference
    // alone.
    EXPECT_EQ(done->GetReferenceCount(), 1);
}

} // namespace
} // namespace OV
