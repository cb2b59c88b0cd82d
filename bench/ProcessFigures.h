#pragma once

#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <system_error>

// What the benchmarks read of a process, the running one or another, through the clock and /proc.
namespace Bench {

// The peak resident memory of the process so far, in kB; 0 when it cannot be read.
inline long PeakResidentKilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// The process's CPU time so far, all its threads, in seconds; 0 when it cannot be read.
inline double CpuSeconds(pid_t process) {
    clockid_t clock{};
    timespec time{};
    if (::clock_getcpuclockid(process, &clock) != 0 || ::clock_gettime(clock, &time) != 0)
        return 0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// How often the process was switched to so far, all its threads (voluntary and involuntary context switches):
// its wake-ups. 0 when it cannot be read.
inline long ContextSwitches(pid_t process) {
    long switches = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos && line.find("ctxt_switches") != std::string::npos)
                switches += std::stol(line.substr(colon + 1));
        }
    }
    return switches;
}

} // namespace Bench
