#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// Starts the program found on PATH with the arguments (the first is its name), without a shell; standard
// input and output come from the descriptors where they are given (-1: the program's own). The child's id, or
// nullopt with errno's value in `error` (ENOENT: no such program) when it could not be started.
std::optional<pid_t> StartProgram(const std::vector<std::string>& arguments, int input, int output,
                                  int& error);

// Waits for the child to end: its exit status, or nullopt when it did not exit (a signal ended it).
std::optional<int> WaitForProgram(pid_t child);

} // namespace Platform::Shell
