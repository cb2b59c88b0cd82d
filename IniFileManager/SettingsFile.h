#pragma once

#include <string>

namespace IniFileManager {

enum class ReadOutcome { Read, Missing, Failed };

// The whole file; Missing when it or a folder on its path does not exist.
ReadOutcome ReadWholeFile(const std::string& path, std::string& text);

enum class WriteOutcome {
    Written,
    Failed,     // the file is unchanged
    NotFlushed, // the file holds the new text, but its folder could not be flushed to disk
};

// Replaces the file so that a crash at any moment leaves either the old or the new text: the text goes to a
// temporary file in the same folder, which is flushed to disk and renamed over the file, and then the folder
// is flushed.
WriteOutcome ReplaceFileDurably(const std::string& path, const std::string& text);

// Renames a file that cannot be read as settings to "<path>.unreadable-<UTC time>", never over another file.
// The new path, or nothing when the rename failed.
std::string SetAsideUnreadable(const std::string& path);

} // namespace IniFileManager
