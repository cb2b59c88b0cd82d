// The probe of the test harness's check (Check.cmake): each suite is a shard of its own.
#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
