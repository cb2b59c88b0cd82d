#pragma once

#include <string>

namespace IniFileManager {

enum class ReadOutcome {
    Read,
    Missing,  // it or a folder on its path does not exist
    Failed,   // it cannot be read, or it is not a regular file
    TooLarge, // it is larger than the library's limit, and was not read
};

// The whole file. Opening never blocks, whatever the path names.
ReadOutcome ReadWholeFile(const std::string& path, std::string& text);

// Renames a file that cannot be read as settings to "<path>.unreadable-<UTC time>", never over another file.
// The new path, or nothing when the rename failed.
std::string SetAsideUnreadable(const std::string& path);

} // namespace IniFileManager
