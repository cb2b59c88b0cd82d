#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// Starts the program found on PATH with the arguments (the first is its name), without a shell; standard
// input and output come from the descriptors where they are given (-1: /dev/null for input, the program's own
// output). It starts out of the terminal's reach: it leads a session of its own (and so a process group of
// its own, which ends whole) with no controlling terminal, so that the terminal's job control never stops it
// and the terminal's signals never reach it, and its standard input is never the terminal, so that it never
// takes what the user types there. What it writes to standard error still shows on the terminal. The child's
// id, or nullopt with errno's value in `error` (ENOENT: no such program) when it could not be started.
std::optional<pid_t> StartDetachedProgram(const std::vector<std::string>& arguments, int input, int output,
                                          int& error);

// Waits for the child to end: its exit status, or nullopt when it did not exit (a signal ended it).
std::optional<int> WaitForProgram(pid_t child);

} // namespace Platform::Shell
