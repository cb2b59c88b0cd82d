// The probe of the test harness's check (Check.cmake): each suite is a shard of its own but Quitting, whose
// three cases come in two. What the check asks of a run, through the environment, comes on top of the cases
// that always fail, skip, pass or end early.
#include "tests/Support/Deadline/UnprivilegedRun.h"
#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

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
// or hangs in its set-up or at its end when asked.
struct ProbeEnvironment : testing::Environment {
    void SetUp() override {
        if (Asked("OV_PROBE_HANG_IN", "environment"))
            Hang();
        if (std::getenv("OV_PROBE_SKIP_EVERY_CASE"))
            GTEST_SKIP() << "the probe's environment skipped every case";
    }
    void TearDown() override {
        if (Asked("OV_PROBE_HANG_IN", "environment-teardown"))
            Hang();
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
// Each way to end the process with the code of a success or of a skip before the case after it runs, a shard
// of its own: exit and quick_exit, which the program hears, and _exit, which it does not.
struct Exit {
    static constexpr char kName[] = "Exit";
    static void End() { std::exit(0); }
};
struct QuickExit {
    static constexpr char kName[] = "QuickExit";
    static void End() { std::quick_exit(0); }
};
struct UnderscoreExit {
    static constexpr char kName[] = "UnderscoreExit";
    static void End() { ::_exit(0); }
};
struct UnderscoreExitWith77 {
    static constexpr char kName[] = "UnderscoreExitWith77";
    static void End() { ::_exit(77); }
};
struct WayName {
    template <class Way>
    static std::string GetName(int) {
        return Way::kName;
    }
};
template <class Way>
struct EndingEarly : testing::Test {};
using Ways = testing::Types<Exit, QuickExit, UnderscoreExit, UnderscoreExitWith77>;
TYPED_TEST_SUITE(EndingEarly, Ways, WayName);
TYPED_TEST(EndingEarly, Ends) {
    TypeParam::End();
}
TYPED_TEST(EndingEarly, ComesAfterTheEnd) {
    SUCCEED();
}
// Two shards: the first skips a case beside one that passes, the second ends its run with the code of a skip
// without noting its case, as a program whose note went nowhere would.
TEST(Quitting, Skips) {
    GTEST_SKIP() << "the probe's case that skips beside a case that passes";
}
TEST(Quitting, Passes) {
    SUCCEED();
}
TEST(Quitting, SkipsUnnoted) {
    ::unsetenv("OV_SKIPPED_CASES");
    GTEST_SKIP() << "the probe's case that no list names";
}

struct Hanging : testing::Test {
    static void SetUpTestSuite() {
        if (Asked("OV_PROBE_HANG_IN", "suite"))
            Hang();
    }
    static void TearDownTestSuite() {
        if (Asked("OV_PROBE_HANG_IN", "suite-teardown"))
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

// A sanitizer's report in what a case read of a started program's standard error, in two pieces that split
// the report, when the check asks: the case fails once and shows the report whole.
TEST(ReadingAReport, InTwoPieces) {
    if (!std::getenv("OV_PROBE_REPORT_IN_PIECES"))
        return;
    TestSupport::SanitizerReports reports;
    reports.Pass(
        "the program's first line\n==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x10\n");
    reports.Pass(
        "READ of size 4 at 0x10 thread T0\nSUMMARY: AddressSanitizer: heap-use-after-free\nthe last line\n");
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

// Skips as the user that it runs again as, as root, or as whoever runs it otherwise: the list names the skip
// by its reason.
TEST(RunningAgain, Skips) {
    if (TestSupport::RanAgainAsUser())
        return;
    GTEST_SKIP() << "the probe's case skipped as user " << ::getuid();
}

} // namespace
