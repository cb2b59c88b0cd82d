#include "OVFramework/Threads/SpinUntil.h"

#include <gtest/gtest.h>

#include <chrono>

namespace OV {
namespace {

using Clock = std::chrono::steady_clock;

// The wait ends at the first true answer; until then the answer is asked for at most once a microsecond by
// the clock, however quickly the processor pauses, and once more at the end.
TEST(SpinUntilTest, AsksAtMostOnceAMicrosecondAndEndsAtTheFirstTrueAnswer) {
    int asks = 0;
    EXPECT_TRUE(SpinUntil(Clock::now() + std::chrono::hours(1), [&] { return ++asks == 3; }));
    EXPECT_EQ(asks, 3);

    asks = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(SpinUntil(start + std::chrono::milliseconds(2), [&] {
        ++asks;
        return false;
    }));
    const auto spun = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    EXPECT_GE(spun, 2000);
    EXPECT_LE(asks, spun + 2);
}

} // namespace
} // namespace OV
