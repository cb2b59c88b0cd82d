#pragma once

#include "tests/Support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/types.h>

namespace Platform::Shell {

// Ends the death test's child with what went wrong, unless it holds.
inline void Check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(1);
}

// The state letter of the process that has not been reaped yet: 'T' stopped, 'Z' ended.
inline char ProcessState(pid_t process) {
    const std::string stat = TestSupport::ReadFileText("/proc/" + std::to_string(process) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

} // namespace Platform::Shell
