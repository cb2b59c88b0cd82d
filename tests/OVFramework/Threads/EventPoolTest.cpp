#include "OVFramework/Threads/EventPool.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include <stdexcept>
#include <thread>

namespace OV {
namespace {

TEST(EventPoolTest, LowestSignalledIndexFirstAndOnlyItsSignalConsumed) {
    EventPool pool(5);
    ASSERT_EQ(pool.GetCount(), 5u);
    pool.GetEvent(3)->Set();
    pool.GetEvent(1)->Set();
    EXPECT_EQ(pool.WaitAny(0), 1);
    EXPECT_EQ(pool.WaitAny(0), 3);
    EXPECT_EQ(pool.WaitAny(0), -1);
}

TEST(EventPoolTest, EmptyPoolFailsAtOnce) {
    EventPool pool(0);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(pool.WaitAny(WaitForever), -1);
}

TEST(EventPoolTest, TimeRunsOutWithNoSignal) {
    EventPool pool(2);
    EXPECT_EQ(pool.WaitAny(1), -1);
}

// The time-out code 258 is also an index in a pool this large; the two must not be confused.
TEST(EventPoolTest, LargePoolTellsTimeOutFromEveryIndex) {
    EventPool pool(300);
    EXPECT_EQ(pool.WaitAny(0), -1);
    pool.GetEvent(258)->Set();
    EXPECT_EQ(pool.WaitAny(0), 258);
    pool.GetEvent(299)->Set();
    EXPECT_EQ(pool.WaitAny(0), 299);
}

TEST(EventPoolTest, WakesForAnEventSetByAnotherThread) {
    EventPool pool(3);
    RCPtr<LEvent> last = pool.GetEvent(2);
    std::thread setter([&last] { last->Set(); });
    EXPECT_EQ(pool.WaitAny(WaitForever), 2);
    setter.join();
}

TEST(EventPoolTest, IndexPastTheCountIsRefused) {
    EventPool pool(2);
    EXPECT_THROW(pool.GetEvent(2), std::out_of_range);
}

// The pool waits on its events: what it hands out cannot replace or free one.
static_assert(std::is_same_v<decltype(std::declval<EventPool&>().GetEvent(0)), const RCPtr<LEvent>&>);

TEST(EventPoolTest, EventsAreDistinctCountedEvents) {
    EventPool pool(2);
    EXPECT_NE(pool.GetEvent(0).Get(), pool.GetEvent(1).Get());
    EXPECT_EQ(pool.GetEvent(0)->GetReferenceCount(), 1);
}

} // namespace
} // namespace OV
