/*
 * Sends diagnostic lines to one process-wide writer kept in an atomic function pointer, with
 * standard error in use while that pointer is null.
 */
#include "OVFramework/ObjectBase/DebugReport.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <string>

#include <unistd.h>

namespace OV {
namespace {

std::atomic<DebugLineWriter> g_writer{nullptr};

} // namespace

void WriteToStandardError(std::string_view text) {
    while (!text.empty()) {
        // One write may take only part of the text, so the loop offers the rest again; an
        // interrupting signal retries, and other failures end quietly.
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(written));
    }
}

void WriteDebugLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    // A single load serves both the test and the call, so a concurrent change cannot put a null
    // between them.
    const DebugLineWriter writer = g_writer.load();
    (writer ? writer : WriteToStandardError)(text);
}

void ReportCaughtException(std::string_view context) {
    std::string text;
    try {
        // Rethrows the exception being handled to learn its type; with none active, a bare throw
        // ends in std::terminate.
        throw;
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
        text = "an exception that is not a std::exception";
    }
    WriteDebugLine(std::string(context) + ": " + text);
}

void SetDebugLineWriter(DebugLineWriter writer) {
    g_writer.store(writer);
}

} // namespace OV
