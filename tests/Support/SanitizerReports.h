#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace TestSupport {

// Shows the sanitizers' reports in what a test captured of standard error, its own or a started program's,
// and fails the test that holds one: the capture takes in what a sanitizer reports meanwhile, and a started
// program's sanitizer ends it with 1, which is also a normal exit code of `flashwell`. A capture read in
// pieces passes them all through one object, so that a report over several is shown whole and fails the test
// once.
class SanitizerReports {
public:
    // The reports go to `realStandardError`, the test's standard error outside the capture.
    explicit SanitizerReports(int realStandardError = STDERR_FILENO) : m_out(realStandardError) {}

    // Writes each report in `text`, from the line that names the sanitizer's finding to its SUMMARY line (or
    // on into the next text), to the real standard error, fails the current test at each, and gives `text`
    // back.
    std::string Pass(std::string text) {
        std::string shown;
        for (size_t line = 0; line < text.size();) {
            size_t end = text.find('\n', line);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string_view current(text.data() + line, end - line);
            if (!m_inReport && Begins(current)) {
                m_inReport = true;
                shown += "--- captured standard error holds a sanitizer's report:\n";
                ADD_FAILURE() << "a sanitizer reported a finding in captured standard error: "
                              << std::string_view(current).substr(0, current.find_last_not_of('\n') + 1);
            }
            if (m_inReport) {
                shown += current;
                m_inReport = !current.starts_with("SUMMARY: ");
            }
            line = end;
        }
        for (std::string_view rest = shown; !rest.empty();) {
            const ssize_t written = ::write(m_out, rest.data(), rest.size());
            if (written <= 0)
                break;
            rest.remove_prefix(static_cast<size_t>(written));
        }
        return text;
    }

private:
    static bool Begins(std::string_view line) {
        for (const std::string_view finding : {"WARNING: ThreadSanitizer:", "ERROR: AddressSanitizer:",
                                               "ERROR: LeakSanitizer:", "runtime error:"})
            if (line.find(finding) != std::string_view::npos)
                return true;
        return false;
    }

    int m_out;
    bool m_inReport = false;
};

// A text captured of standard error in one piece, its sanitizers' reports shown.
inline std::string ShowSanitizerReports(std::string text) {
    return SanitizerReports().Pass(std::move(text));
}

// What testing::internal::CaptureStderr() captured, its sanitizers' reports shown.
inline std::string CapturedStandardError() {
    return ShowSanitizerReports(testing::internal::GetCapturedStderr());
}

} // namespace TestSupport
