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

enum class WriteOutcome {
    Written,
    Failed,     // the file is unchanged
    NotFlushed, // the file holds the new text, but its folder could not be flushed to disk
};

// Replaces the file so that a crash at any moment leaves either the old or the new text: the text goes to a
// temporary file in the same folder, which is flushed to disk and renamed over the file, and then the folder
// is flushed. Where the file system offers it, the temporary file has no name until it is whole; the named
// copy "<path>.tmp-XXXXXX" is locked for as long as its writer lives.
WriteOutcome ReplaceFileDurably(const std::string& path, const std::string& text);

// Removes the copies "<path>.tmp-XXXXXX" that writers killed in the middle left behind: those nobody locks.
void RemoveStaleTemporaries(const std::string& path);

// Renames a file that cannot be read as settings to "<path>.unreadable-<UTC time>", never over another file.
// The new path, or nothing when the rename failed.
std::string SetAsideUnreadable(const std::string& path);

} // namespace IniFileManager
