#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Shell {

// Binary entries of a profile file: "[section]" lines, each followed by its "entry=<hexadecimal bytes>"
// lines.

// nullopt when the file, the section or the entry is missing, or the entry's line is malformed.
std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& file, const std::string& section,
                                                     const std::string& entry);

// Sets the entry, keeping every other line of the file; the file is replaced whole, as ReplaceFileDurably
// does, so that a crash leaves the old or the new file, and the copies that killed writers left beside it go
// first. false when it cannot be written.
bool WriteProfileBinary(const std::string& file, const std::string& section, const std::string& entry,
                        const std::vector<uint8_t>& bytes);

} // namespace Platform::Shell
