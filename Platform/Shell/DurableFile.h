#pragma once

#include <string>

namespace Platform::Shell {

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

} // namespace Platform::Shell
