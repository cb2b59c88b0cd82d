// The probe of the test harness's check (Check.cmake): each suite is a shard of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// Skips every case when the check asks, as an environment whose set-up cannot be had would.
struct SkippingEnvironment : testing::Environment {
    void SetUp() override {
        if (std::getenv("OV_PROBE_SKIP_EVERY_CASE"))
            GTEST_SKIP() << "the probe's environment skipped every case";
    }
};
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new SkippingEnvironment);

TEST(Failing, Fails) {
    FAIL() << "the probe's failing case";
}
TEST(Skipping, Skips) {
    GTEST_SKIP() << "the probe's skipping case";
}
TEST(Passing, Passes) {
    SUCCEED();
}
TEST(Mixed, Skips) {
    GTEST_SKIP() << "skipped beside a case that passes,\nits reason over two lines";
}
TEST(Mixed, Passes) {
    SUCCEED();
}
// A sanitizer's finding while the case captures standard error, when the check asks: an overflow of a signed
// number by the variable's value.
TEST(Reporting, OverflowsUnderCapture) {
    const char* step = std::getenv("OV_PROBE_OVERFLOW_UNDER_CAPTURE");
    if (!step)
        return;
    testing::internal::CaptureStderr();
    volatile int largest = std::numeric_limits<int>::max();
    const int sum = largest + std::atoi(step);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(sum, 0);
}

} // namespace
