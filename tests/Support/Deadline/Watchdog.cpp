// The main program of every test program: GoogleTest with a watchdog that ends a test whose waits never
// end, naming it, instead of leaving it to hang until the test driver's time-out. Its exit code says when
// every case skipped, and it notes the skipped cases for the end of the test run (SkippedCases.h).
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Deadline/OriginalStandardError.h"
#include "tests/Support/Deadline/SkippedCases.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {
namespace {

// Longer than any single wait of a test may take, so that the test's own deadline fails it first.
constexpr auto kTestLimit = 3 * kPatience;

class Watchdog final : public testing::EmptyTestEventListener {
public:
    Watchdog() : m_thread([this] { Watch(); }) {}
    ~Watchdog() override {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        {
            std::lock_guard lock(m_mutex);
            m_test = std::string(test.test_suite_name()) + "." + test.name();
            m_deadline = std::chrono::steady_clock::now() + kTestLimit;
        }
        m_changed.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        {
            std::lock_guard lock(m_mutex);
            m_test.clear();
        }
        m_changed.notify_all();
    }

private:
    void Watch() {
        std::unique_lock lock(m_mutex);
        while (!m_ending) {
            if (m_test.empty()) {
                m_changed.wait(lock);
                continue;
            }
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && !m_test.empty() &&
                std::chrono::steady_clock::now() >= m_deadline) {
                // Past any capture of standard error that the test holds.
                ::dprintf(OriginalStandardError(), "%s did not end within %lld s: a wait in it never ended\n",
                          m_test.c_str(), static_cast<long long>(kTestLimit.count()));
                std::_Exit(1);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test; // empty between tests
    std::chrono::steady_clock::time_point m_deadline;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace
} // namespace TestSupport

int main(int argc, char** argv) {
    TestSupport::KeepSanitizerReportsOnStandardError();
    TestSupport::OriginalStandardError();
    testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest's listener list from here on.
    testing::UnitTest::GetInstance()->listeners().Append(new TestSupport::Watchdog);
    const int result = RUN_ALL_TESTS();
    return TestSupport::EndOfRun(result, *testing::UnitTest::GetInstance());
}
