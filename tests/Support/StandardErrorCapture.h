#pragma once

#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OV {

// Standard error replaced by a packet socket for the capture's life, so that each write arrives as one piece.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, m_pair), 0);
        m_saved = dup(STDERR_FILENO);
        m_reports = TestSupport::SanitizerReports(m_saved);
        dup2(m_pair[0], STDERR_FILENO);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    ~StandardErrorCapture() {
        dup2(m_saved, STDERR_FILENO);
        // What the test did not read may hold the rest of a sanitizer's report.
        while (NextPiece(std::chrono::milliseconds(0))) {
        }
        close(m_saved);
        close(m_pair[0]);
        close(m_pair[1]);
    }

    // The next written piece, or nothing when none comes within the wait.
    std::optional<std::string> NextPiece(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        pollfd ready{m_pair[1], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(wait.count())) != 1)
            return std::nullopt;
        const ssize_t size = recv(m_pair[1], m_buffer.data(), m_buffer.size(), 0);
        if (size < 0)
            return std::nullopt;
        return m_reports.Pass(std::string(m_buffer.data(), static_cast<size_t>(size)));
    }

    bool IsQuiet() { return !NextPiece(std::chrono::milliseconds(0)); }

private:
    int m_pair[2] = {-1, -1};
    int m_saved = -1;
    TestSupport::SanitizerReports m_reports;
    std::vector<char> m_buffer = std::vector<char>(1 << 17);
};

} // namespace OV
