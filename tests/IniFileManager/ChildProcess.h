#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// A program run in a process of its own, with its standard output collected.
class ChildProcess {
public:
    // The environment is this process's with the changes: "NAME=value" sets, "NAME" removes.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environmentChanges);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills a child that is still running.
    ~ChildProcess();

    void Kill();
    // The exit code; -1 when the child was killed by a signal or did not end in time (it is then killed).
    int Wait(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    // True once the child has written a line, within the deadline; the line is read.
    bool WaitForLine(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    // What the child wrote, once it has ended.
    std::string Output();

private:
    pid_t m_pid = -1;
    int m_output = -1;
};
