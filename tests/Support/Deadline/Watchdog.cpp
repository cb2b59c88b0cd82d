// The main program of every test program: GoogleTest with a watchdog that ends a step of the run whose waits
// never end, naming it, instead of leaving it to hang until the test driver's time-out. A program that ends
// before its run has ended fails, naming where; a sanitizer's report of a program that a case started fails
// the case. Its exit code says when every case skipped, and it notes the skipped cases for the end of the
// test run (SkippedCases.h).
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Deadline/OriginalStandardError.h"
#include "tests/Support/Deadline/SkippedCases.h"
#include "tests/Support/Deadline/StartedProgramReports.h"
#include "tests/Support/Deadline/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace TestSupport {
namespace {

// Longer than any single wait of a test may take, so that the test's own deadline fails it first. The harness
// check gives its hanging probe a shorter one (OV_WATCHDOG_SECONDS).
std::chrono::seconds StepLimit() {
    const char* given = std::getenv("OV_WATCHDOG_SECONDS");
    const long seconds = given ? std::atol(given) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : std::chrono::seconds(3 * kPatience);
}

// Watches each step of the run in turn, from the program's static set-up to its end: a case, a test suite's
// set-up, an environment's, and the steps between them.
class Watchdog {
public:
    explicit Watchdog(std::string step)
        : m_step(std::move(step)), m_deadline(std::chrono::steady_clock::now() + m_limit),
          m_thread([this] { Watch(); }) {}

    // The step that begins now, with a time of its own.
    void Begin(std::string step) {
        {
            std::lock_guard lock(m_mutex);
            m_step = std::move(step);
            m_deadline = std::chrono::steady_clock::now() + m_limit;
        }
        m_changed.notify_all();
    }

    std::string Step() {
        std::lock_guard lock(m_mutex);
        return m_step;
    }

private:
    // Never ends: the watchdog lives until the process does, to watch its static clean-up too.
    void Watch() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= m_deadline) {
                // Past any capture of standard error that the test holds.
                ::dprintf(OriginalStandardError(), "%s did not end within %lld s: a wait in it never ended\n",
                          m_step.c_str(), static_cast<long long>(m_limit.count()));
                EndStartedProgramReports();
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_limit = StepLimit();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_step;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// Made before the program's other static objects (priority 101 comes before the default), so that a hang in
// their set-up is named too, and never destroyed: a forked child that calls exit has no watching thread to
// end.
Watchdog& TheWatchdog() {
    static Watchdog* const watchdog = new Watchdog("the test program's static set-up");
    return *watchdog;
}
[[gnu::constructor(101)]] void StartWatchdog() {
    TheWatchdog();
}

// Names GoogleTest's steps to the watchdog; fails a case that started a program whose sanitizer reported.
class Steps final : public testing::EmptyTestEventListener {
public:
    void OnEnvironmentsSetUpStart(const testing::UnitTest&) override {
        TheWatchdog().Begin("an environment's SetUp");
    }
    void OnTestSuiteStart(const testing::TestSuite& suite) override {
        TheWatchdog().Begin(std::string("SetUpTestSuite of ") + suite.name());
    }
    void OnTestStart(const testing::TestInfo& test) override {
        TheWatchdog().Begin(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        const std::string reports = TakeStartedProgramReports();
        if (!reports.empty())
            ADD_FAILURE() << "a program that the test started reported a sanitizer's finding:\n" << reports;
        TheWatchdog().Begin(std::string("TearDownTestSuite of ") + test.test_suite_name());
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override {
        TheWatchdog().Begin(std::string("the step after test suite ") + suite.name());
    }
    void OnEnvironmentsTearDownStart(const testing::UnitTest&) override {
        TheWatchdog().Begin("an environment's TearDown");
    }
};

// The process whose run is not over yet; 0 once it is, or in a child of a death test, which ends by exit.
std::atomic<pid_t> g_running = 0;

// A case, a set-up or a program under test that calls exit or quick_exit (0, or 77, the code of a skip) would
// end the shard with its code, and the cases after it would never run.
void FailAnEarlyExit() {
    if (g_running != ::getpid())
        return;
    ::dprintf(OriginalStandardError(),
              "%s ended the test program before its run ended: the cases after it did not run\n",
              TheWatchdog().Step().c_str());
    EndStartedProgramReports();
    ::_exit(1);
}

// The file that RunShard.sh (cmake/) made for this run, which the run removes at its end: a program that ends
// before, by _exit too, leaves it behind, and its shard fails. Taken out of the environment, so that the
// programs that the run starts, the test program again among them, leave it alone.
std::string& RunNotEndedFile() {
    static std::string path;
    return path;
}

void TakeRunNotEndedFile() {
    if (const char* given = std::getenv("OV_RUN_NOT_ENDED")) {
        RunNotEndedFile() = given;
        ::unsetenv("OV_RUN_NOT_ENDED");
    }
}

bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

} // namespace
} // namespace TestSupport

int main(int argc, char** argv) {
    using namespace TestSupport;
    TheWatchdog().Begin("the test program's start");
    TakeRunNotEndedFile();
    BecomeTheUserOfARunAgain();
    // A test program that a test started keeps its sanitizers' reports on the path that the test gave.
    if (!ReportsToTheStartingTest() && KeepSanitizerReportsOnStandardError())
        CollectStartedProgramReports();
    OriginalStandardError();
    if (!IsDeathTestChild(argc, argv)) {
        g_running = ::getpid();
        std::atexit(FailAnEarlyExit);
        std::at_quick_exit(FailAnEarlyExit);
    }
    testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest's listener list from here on.
    testing::UnitTest::GetInstance()->listeners().Append(new Steps);
    int result = RUN_ALL_TESTS();
    g_running = 0;
    TheWatchdog().Begin("the test program's end");
    // What a program started outside any case reported, in a suite's or an environment's set-up.
    if (const std::string reports = TakeStartedProgramReports(); !reports.empty()) {
        ::dprintf(
            OriginalStandardError(),
            "a program that the test program started outside its cases reported a sanitizer's finding:\n%s",
            reports.c_str());
        result = 1;
    }
    EndStartedProgramReports();
    result = EndOfRun(result, *testing::UnitTest::GetInstance());
    if (!RunNotEndedFile().empty())
        ::unlink(RunNotEndedFile().c_str());
    return result;
}
