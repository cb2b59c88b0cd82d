// The probe of the test harness's check (Check.cmake): each suite is a shard of its own. What the check asks
// of a run, through the environment, comes on top of the cases that always fail, skip, pass or end early.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Asked(const char* variable, const char* value) {
    const char* given = std::getenv(variable);
    return given && std::strcmp(given, value) == 0;
}

[[noreturn]] void Hang() {
    for (;;)
        ::pause();
}

// A hang in the static set-up of the program, before its main, when the check asks.
[[maybe_unused]] const bool kStaticSetUp = [] {
    if (Asked("OV_PROBE_HANG_IN", "static"))
        Hang();
    return true;
}();

// Skips every case when the check asks, as an environment whose set-up cannot be had would; fails at its end
// or hangs in its set-up when asked.
struct ProbeEnvironment : testing::Environment {
    void SetUp() override {
        if (Asked("OV_PROBE_HANG_IN", "environment"))
            Hang();
        if (std::getenv("OV_PROBE_SKIP_EVERY_CASE"))
            GTEST_SKIP() << "the probe's environment skipped every case";
    }
    void TearDown() override {
        if (std::getenv("OV_PROBE_FAIL_AT_TEARDOWN"))
            ADD_FAILURE() << "the probe's environment failed at its end";
    }
};
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new ProbeEnvironment);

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
TEST(Disabled, DISABLED_IsNamed) {
    FAIL() << "a disabled case ran";
}
// Ends the process with the code of a success before the case after it runs.
TEST(Exiting, CallsExit) {
    std::exit(0);
}
TEST(Exiting, ComesAfterTheExit) {
    SUCCEED();
}
// Ends with the code of a skip without noting a skipped case.
TEST(Quitting, EndsWith77) {
    ::_exit(77);
}

struct Hanging : testing::Test {
    static void SetUpTestSuite() {
        if (Asked("OV_PROBE_HANG_IN", "suite"))
            Hang();
    }
};
TEST_F(Hanging, NeverStartsWhenAsked) {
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

// A block that nobody frees, its address kept nowhere.
int* volatile g_block = nullptr;
[[gnu::noinline]] void LeaveABlock() {
    g_block = new int[4];
    g_block = nullptr;
}

// The finding that the check asks for: a block left behind (reported at the end of the process) or an
// overflow of a signed number.
TEST(Reporting, MakesAFinding) {
    if (Asked("OV_PROBE_FINDING", "leak")) {
        LeaveABlock();
    } else if (Asked("OV_PROBE_FINDING", "overflow")) {
        volatile int largest = std::numeric_limits<int>::max();
        EXPECT_NE(largest + 1, 0);
    }
}

// Starts the probe again for the finding that the check names in OV_PROBE_START, its standard error left
// unread and its exit code expected to be 0 or 1, as `flashwell`'s normal end is: a leak is seen however the
// program ends, an overflow by its exit code.
TEST(StartingAProgram, WhoseSanitizerReports) {
    const char* finding = std::getenv("OV_PROBE_START");
    if (!finding)
        return;
    ::setenv("OV_PROBE_FINDING", finding, 1);
    char program[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=Reporting.MakesAFinding";
    char* arguments[] = {program, filter, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program, &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::unsetenv("OV_PROBE_FINDING");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (Asked("OV_PROBE_START", "overflow")) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1)
            << "the started program ended with " << status;
    }
}

} // namespace
