#include "tests/Support/Deadline/SkippedCases.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {
namespace {

// The exit code of a test program whose every case that it ran skipped and none failed: CTest's
// SKIP_RETURN_CODE of the test programs (cmake/TestShards.cmake).
constexpr int kEveryCaseSkipped = 77;

// The text of a result's skip on one line; empty when it has none or a skip without words.
std::string SkipReason(const testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (!part.skipped() || !*part.message())
            continue;
        std::string reason;
        for (const char* c = part.message(); *c; ++c) {
            if (*c != '\n')
                reason += *c;
            else if (!reason.empty() && reason.back() != ' ' && c[1])
                reason += ' ';
        }
        return reason;
    }
    return {};
}

// Adds the lines in one write to a file of this process, so that the shards that run at once never mix their
// lines, and a process id that comes again adds to what the earlier process wrote.
bool Note(const std::vector<std::string>& lines) {
    const char* folder = std::getenv("OV_SKIPPED_CASES");
    if (!folder || !*folder || lines.empty())
        return true;
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    const std::string path = std::string(folder) + "/" + std::to_string(::getpid());
    // The first program of a run makes the folder, with the run's folder above it (a shard's folder is named
    // as its ctest entry, "Suite:1/2").
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "the skipped cases cannot be noted in %s: %s\n", folder,
                     error.message().c_str());
        return false;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const bool written =
        file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written)
        std::fprintf(stderr, "the skipped cases cannot be noted in %s: %s\n", path.c_str(),
                     std::strerror(errno));
    if (file >= 0)
        ::close(file);
    return written;
}

// "Suite.Case: reason", one line a case of the run's filter that skipped or did not run: a disabled case is
// listed too, or it would be in no list at all.
std::vector<std::string> SkippedCases(const testing::UnitTest& run) {
    // A skip in an environment's SetUp skips every case, which GoogleTest then counts as passed.
    const bool everyCase = run.ad_hoc_test_result().Skipped();
    const std::string runReason = SkipReason(run.ad_hoc_test_result());
    std::vector<std::string> lines;
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *run.GetTestSuite(s);
        // A skip in SetUpTestSuite is noted on the suite; GoogleTest 1.12 still runs its cases, later ones
        // skip them without words of their own.
        const std::string suiteReason = SkipReason(suite.ad_hoc_test_result());
        for (int c = 0; c < suite.total_test_count(); ++c) {
            const testing::TestInfo& test = *suite.GetTestInfo(c);
            if (test.is_reportable() && !test.should_run()) {
                lines.push_back(std::string(suite.name()) + "." + test.name() + ": disabled");
                continue;
            }
            if (!test.should_run() || !(everyCase || test.result()->Skipped()))
                continue;
            std::string reason = SkipReason(*test.result());
            for (const std::string* other : {&suiteReason, &runReason})
                if (reason.empty())
                    reason = *other;
            lines.push_back(std::string(suite.name()) + "." + test.name() + ": " +
                            (reason.empty() ? "no reason given" : reason));
        }
    }
    return lines;
}

} // namespace

int EndOfRun(int result, const testing::UnitTest& run) {
    const std::vector<std::string> skipped = SkippedCases(run);
    const bool noted = Note(skipped);
    if (result != 0)
        return result;
    if (!noted)
        return 1;
    // Every case of the filter, disabled ones with them.
    return !skipped.empty() && skipped.size() == static_cast<size_t>(run.reportable_test_count())
               ? kEveryCaseSkipped
               : 0;
}

} // namespace TestSupport
