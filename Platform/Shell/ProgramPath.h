#pragma once

#include <string>
#include <vector>

namespace Platform::Shell {

// The running program's own file, as the kernel names it (UTF-8 bytes; the caller checks them).
std::string ProgramPath();

// The folder that holds the running program, without a trailing '/'.
std::string ProgramFolder();

// The folder part of a path: everything before its last '/' or '\'; empty when it has none.
std::string FolderOf(const std::string& path);

// The process command line as Windows hands it over: every element joined by one blank, an element that holds
// a blank wrapped in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& elements);

} // namespace Platform::Shell
